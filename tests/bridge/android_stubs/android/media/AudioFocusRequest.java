package android.media;

public final class AudioFocusRequest {
    final int gain;
    final AudioAttributes attributes;
    final boolean acceptsDelayed, pausesWhenDucked;
    final AudioManager.OnAudioFocusChangeListener listener;

    private AudioFocusRequest(Builder b) {
        gain = b.gain;
        attributes = b.attributes;
        acceptsDelayed = b.acceptsDelayed;
        pausesWhenDucked = b.pausesWhenDucked;
        listener = b.listener;
    }

    public static final class Builder {
        private final int gain;
        private AudioAttributes attributes;
        private boolean acceptsDelayed, pausesWhenDucked;
        private AudioManager.OnAudioFocusChangeListener listener;

        public Builder(int focusGain) { gain = focusGain; }

        public Builder setAudioAttributes(AudioAttributes a) {
            attributes = a;
            return this;
        }

        public Builder setAcceptsDelayedFocusGain(boolean accepts) {
            acceptsDelayed = accepts;
            return this;
        }

        public Builder setWillPauseWhenDucked(boolean pauses) {
            pausesWhenDucked = pauses;
            return this;
        }

        public Builder setOnAudioFocusChangeListener(AudioManager.OnAudioFocusChangeListener l) {
            listener = l;
            return this;
        }

        public AudioFocusRequest build() { return new AudioFocusRequest(this); }
    }
}
