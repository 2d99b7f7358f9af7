package android.media;

public final class AudioAttributes {
    public static final int USAGE_GAME = 14;
    public static final int CONTENT_TYPE_MUSIC = 2;

    final int usage, contentType;

    private AudioAttributes(int usage, int contentType) {
        this.usage = usage;
        this.contentType = contentType;
    }

    public static class Builder {
        private int usage, contentType;

        public Builder setUsage(int u) {
            usage = u;
            return this;
        }

        public Builder setContentType(int c) {
            contentType = c;
            return this;
        }

        public AudioAttributes build() { return new AudioAttributes(usage, contentType); }
    }
}
