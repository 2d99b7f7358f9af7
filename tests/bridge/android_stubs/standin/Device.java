// The phone the stand-ins play: what a test sets up (the Android version, the app's files
// folder, a media store that fails at one step, which links an app on it opens) and what the
// app asked of it, in order, as plain lines. Also every exception that escaped a thread.
package standin;

import java.io.File;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;

public final class Device {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, Throwable> failures = new HashMap<>();
    private static final Set<String> nothingAt = new HashSet<>();
    private static final Set<String> openedSchemes = new HashSet<>();
    private static final List<Runnable> uiQueue = new ArrayList<>();
    private static File filesDir = new File(".");
    private static File cacheDir = new File("cache");
    private static File filePaths;  // the app's res/xml/file_paths.xml, when a test gives it
    private static int pendingRows;
    private static boolean sdlPaused;
    private static android.content.res.Configuration configuration = new android.content.res.Configuration();
    private static boolean statusBarShown = true, navigationBarShown = true;

    private Device() {}

    // A new phone: its files folder, every app installed that opens http(s) and market:// links,
    // a media store that works, nothing recorded.
    public static synchronized void reset(File files) {
        calls.clear();
        failures.clear();
        nothingAt.clear();
        openedSchemes.clear();
        openedSchemes.add("https");
        openedSchemes.add("market");
        uiQueue.clear();
        sdlPaused = false;
        configuration = new android.content.res.Configuration();
        statusBarShown = navigationBarShown = true;
        filesDir = files;
        cacheDir = new File(files.getParentFile(), "cache");
        filePaths = null;
        pendingRows = 0;
        Thread.setDefaultUncaughtExceptionHandler((thread, e) -> record("uncaught " + e));
    }

    public static synchronized void record(String call) { calls.add(call); }

    // The UI thread's queue: what was posted to its looper, run when the driver lets it (after
    // the lifecycle call that is running, as the looper does), posts made meanwhile included.
    public static synchronized void post(Runnable r) { uiQueue.add(r); }

    public static void runUiQueue() {
        for (;;) {
            Runnable next;
            synchronized (Device.class) {
                if (uiQueue.isEmpty()) return;
                next = uiQueue.remove(0);
            }
            next.run();
        }
    }

    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static synchronized File filesDir() { return filesDir; }

    public static synchronized File cacheDir() { return cacheDir; }

    // The phone's configuration now; a keyboard attached (a tablet's, a Bluetooth one) or taken
    // away gives a new one, as the system does.
    public static synchronized android.content.res.Configuration configuration() { return configuration; }

    public static synchronized android.content.res.Configuration keyboard(int kind, boolean exposed) {
        android.content.res.Configuration c = new android.content.res.Configuration();
        c.keyboard = kind;
        c.hardKeyboardHidden = exposed ? android.content.res.Configuration.HARDKEYBOARDHIDDEN_NO
                : android.content.res.Configuration.HARDKEYBOARDHIDDEN_YES;
        configuration = c;
        return c;
    }

    // The FileProvider's paths, as the app declares them (its res/xml/file_paths.xml).
    public static synchronized void useFilePaths(File xml) { filePaths = xml; }

    public static synchronized File filePaths() { return filePaths; }

    // SDL's game thread, and with it the sound it mixes, paused (true) or running again.
    public static synchronized void sdlPaused(boolean paused) {
        if (paused != sdlPaused) record(paused ? "SDL pauses the game" : "SDL resumes the game");
        sdlPaused = paused;
    }

    public static synchronized boolean sdlPaused() { return sdlPaused; }

    // Whether the window's system bars show, as its window says after each change.
    public static synchronized void bars(boolean statusShown, boolean navigationShown) {
        statusBarShown = statusShown;
        navigationBarShown = navigationShown;
    }

    public static synchronized boolean barsShown() { return statusBarShown || navigationBarShown; }

    // The media store's `step` ("insert", "openOutputStream", "write", "update", "delete")
    // throws `failure` from now on.
    public static synchronized void fail(String step, Throwable failure) { failures.put(step, failure); }

    // The media store's `step` answers null ("insert", "openOutputStream") or 0 ("update").
    public static synchronized void answerNothing(String step) { nothingAt.add(step); }

    public static synchronized boolean answersNothing(String step) { return nothingAt.contains(step); }

    // Throws what `step` was set to throw, as a real call that declares IOException would.
    public static void failAt(String step) throws java.io.IOException {
        Throwable t = failureAt(step);
        if (t instanceof java.io.IOException) throw (java.io.IOException) t;
        failUncheckedAt(step);
    }

    // Throws what `step` was set to throw, for a real call that declares no checked exception.
    public static void failUncheckedAt(String step) {
        Throwable t = failureAt(step);
        if (t == null) return;
        if (t instanceof RuntimeException) throw (RuntimeException) t;
        throw new AssertionError("the real " + step + " cannot throw " + t);
    }

    private static synchronized Throwable failureAt(String step) { return failures.get(step); }

    public static synchronized void noAppOpens(String scheme) { openedSchemes.remove(scheme); }

    public static synchronized boolean opens(String scheme) { return openedSchemes.contains(scheme); }

    // Rows the media store holds that are still pending (inserted, neither published nor deleted).
    public static synchronized int pendingRows() { return pendingRows; }

    public static synchronized void changePendingRows(int by) { pendingRows += by; }
}
