package android.content.res;

import standin.Device;

public class Resources {
    public Configuration getConfiguration() { return Device.configuration(); }
}
