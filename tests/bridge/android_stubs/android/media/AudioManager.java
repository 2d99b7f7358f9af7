package android.media;

import standin.Device;

// The stand-in audio manager answers a focus request as the phone's state says (granted, a
// call that delays it, refused) and keeps the request's listener, through which a test plays
// the system's focus changes.
public class AudioManager {
    public static final int AUDIOFOCUS_GAIN = 1;
    public static final int AUDIOFOCUS_LOSS = -1;
    public static final int AUDIOFOCUS_LOSS_TRANSIENT = -2;
    public static final int AUDIOFOCUS_LOSS_TRANSIENT_CAN_DUCK = -3;
    public static final int AUDIOFOCUS_REQUEST_FAILED = 0;
    public static final int AUDIOFOCUS_REQUEST_GRANTED = 1;
    public static final int AUDIOFOCUS_REQUEST_DELAYED = 2;

    public interface OnAudioFocusChangeListener {
        void onAudioFocusChange(int focusChange);
    }

    private static int answer = AUDIOFOCUS_REQUEST_GRANTED;
    private static AudioFocusRequest held;

    // The answer the next requests get; no request holds the focus any more.
    public static synchronized void answerRequestsWith(int result) {
        answer = result;
        held = null;
    }

    // Plays a focus change to the listener of the request that holds (or waits for) the focus.
    public static void changeFocus(int change) {
        AudioFocusRequest r;
        synchronized (AudioManager.class) {
            r = held;
        }
        if (r != null && r.listener != null) r.listener.onAudioFocusChange(change);
    }

    // Whether a request of the app holds the focus (or waits for it), as the system knows.
    public static synchronized boolean focusHeld() { return held != null; }

    public int requestAudioFocus(AudioFocusRequest request) {
        synchronized (AudioManager.class) {
            Device.record("request focus gain " + request.gain + " usage " + request.attributes.usage + " delayed "
                    + request.acceptsDelayed + " pauses when ducked " + request.pausesWhenDucked);
            if (answer == AUDIOFOCUS_REQUEST_FAILED || (answer == AUDIOFOCUS_REQUEST_DELAYED && !request.acceptsDelayed)) {
                return AUDIOFOCUS_REQUEST_FAILED;
            }
            held = request;
            return answer;
        }
    }

    public int abandonAudioFocusRequest(AudioFocusRequest request) {
        synchronized (AudioManager.class) {
            Device.record("abandon focus");
            if (held == request) held = null;
            return AUDIOFOCUS_REQUEST_GRANTED;
        }
    }
}
