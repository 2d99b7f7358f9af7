// A host class that has none of the host methods: every lookup on it fails.
package com.velmora.grillvane;

public class BareActivity {
    public static void somethingElse() {}
}
