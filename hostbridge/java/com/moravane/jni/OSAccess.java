package com.moravane.jni;

/**
 * The Java side of the native bridge library: loading this class loads libhostbridge from
 * java.library.path.
 */
public class OSAccess {
    static {
        System.loadLibrary("hostbridge");
    }

    /**
     * Shows a native open or save panel and returns the chosen path, or null. Blocks until the
     * panel closes, calling {@link #processNextEvent()} on this thread about once a millisecond
     * meanwhile. The filter's {@code boolean accept(String path)} decides which regular files can
     * be chosen; it takes effect once {@link #systemTweak()} has been called.
     */
    public native String doFileDialog(String directoryURL, boolean isSave,
            boolean packagesAsDirectories, boolean chooseDirectories, boolean darkAppearance,
            Object filter, String fileName);

    /** Turns automatic window tabbing off and readies the file dialogs' filter. */
    public native void systemTweak();

    /** The user's preference for windows as tabs: 3 always, 2 in full screen, 1 none stated. */
    public native int getPreferTabs();

    /** Whether the application is in full-screen mode. */
    public native boolean getIsFullScreen();

    /**
     * Called on the thread that waits in {@link #doFileDialog}, about once a millisecond, while
     * the panel is open. Does nothing here; an application overrides it to handle its own events.
     */
    public void processNextEvent() {
    }
}
