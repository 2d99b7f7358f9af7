package android.os;

public class Build {
    public static class VERSION {
        // In the platform a final field the system fills in; a test sets it here.
        public static int SDK_INT = 36;
    }
}
