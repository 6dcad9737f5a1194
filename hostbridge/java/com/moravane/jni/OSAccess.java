package com.moravane.jni;

import java.awt.AWTEvent;
import java.awt.ActiveEvent;
import java.awt.Component;
import java.awt.EventQueue;
import java.awt.MenuComponent;
import java.awt.Toolkit;
import java.io.File;

/**
 * The Java side of the native bridge library: loading this class loads libhostbridge from
 * java.library.path.
 */
public class OSAccess {
    static {
        System.loadLibrary("hostbridge");
    }

    /** Decides which regular files a file dialog offers. */
    public interface PathFilter {
        /**
         * Whether the user may choose the file at path. Called on the library's UI thread,
         * possibly many times for one file, with the path in Unicode Normalization Form C.
         *
         * @param path the file's absolute path
         * @return true to offer the file, false to hide and refuse it
         */
        boolean accept(String path);
    }

    /**
     * Shows a native open or save dialog and returns the chosen path, or null. Blocks until the
     * dialog closes, calling {@link #processNextEvent()} on this thread about once a millisecond
     * meanwhile; a call made while another thread's dialog is open waits for it the same way,
     * then shows its own. The filter decides which regular files can be chosen; it takes effect
     * once {@link #systemTweak()} has been called, and then entries that are neither regular files
     * nor folders (FIFOs, sockets, devices) are never offered. Without a display, or with one
     * that does not answer within a few seconds, it returns null at once, with the reason logged,
     * and never calls {@link #processNextEvent()}. A U+0000 in {@code fileName} ends the name
     * offered.
     *
     * @param directoryURL a {@code file:} URL of the folder to open in, or null
     * @param isSave true for a save dialog, false for an open dialog
     * @param packagesAsDirectories whether file packages open like folders (no such packages on
     *     Linux)
     * @param chooseDirectories open dialog only: true to choose folders, false to choose files
     * @param darkAppearance true for the dark variant of the theme, false for the light one
     * @param filter a {@link PathFilter}, or any object with {@code boolean accept(String)}, or
     *     null
     * @param fileName save dialog only: the initial name, or null
     * @return the chosen path, or null when the user cancelled or the dialog could not be shown
     */
    public native String doFileDialog(String directoryURL, boolean isSave,
            boolean packagesAsDirectories, boolean chooseDirectories, boolean darkAppearance,
            Object filter, String fileName);

    /** Turns automatic window tabbing off and readies the file dialogs' filter. */
    public native void systemTweak();

    /**
     * The user's preference for windows as tabs.
     *
     * @return 3 always, 2 in full screen, 1 none stated
     */
    public native int getPreferTabs();

    /**
     * Whether the application is in full-screen mode.
     *
     * @return true when one of this process's windows is full screen; false without a display
     *     that answers within a few seconds
     */
    public native boolean getIsFullScreen();

    /**
     * Asks the user for a file to open.
     *
     * @param directory the folder to start in, or null
     * @param filter which files can be chosen, or null for all
     * @return the chosen file's path, or null
     */
    public String openFile(File directory, PathFilter filter) {
        return doFileDialog(folderURL(directory), false, false, false, darkMode(), filter, null);
    }

    /**
     * Asks the user where to save a file.
     *
     * @param directory the folder to start in, or null
     * @param fileName the name offered, or null
     * @param filter which existing files can be chosen, or null for all
     * @return the path to save to, or null
     */
    public String saveFile(File directory, String fileName, PathFilter filter) {
        return doFileDialog(folderURL(directory), true, false, false, darkMode(), filter,
                fileName);
    }

    /**
     * Asks the user for a folder.
     *
     * @param directory the folder to start in, or null
     * @return the chosen folder's path, or null
     */
    public String chooseFolder(File directory) {
        return doFileDialog(folderURL(directory), false, false, true, darkMode(), null, null);
    }

    /**
     * Called on the thread that waits in {@link #doFileDialog}, about once a millisecond, while
     * a dialog is open. On the event dispatch thread it dispatches the AWT events that are
     * pending, so that a Swing application stays responsive (its timers fire, its windows
     * repaint); elsewhere it does nothing. An application may override it to handle events of
     * its own.
     */
    public void processNextEvent() {
        if (!EventQueue.isDispatchThread()) {
            return;
        }
        EventQueue queue = Toolkit.getDefaultToolkit().getSystemEventQueue();
        try {
            while (queue.peekEvent() != null) {
                dispatch(queue.getNextEvent());
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void dispatch(AWTEvent event) {
        Object source = event.getSource();
        if (event instanceof ActiveEvent) {
            ((ActiveEvent) event).dispatch();
        } else if (source instanceof Component) {
            ((Component) source).dispatchEvent(event);
        } else if (source instanceof MenuComponent) {
            ((MenuComponent) source).dispatchEvent(event);
        }
    }

    /** The launcher tells the application the desktop's appearance as -DDarkMode. */
    private static boolean darkMode() {
        return Boolean.getBoolean("DarkMode");
    }

    private static String folderURL(File directory) {
        return directory == null ? null : directory.getAbsoluteFile().toURI().toASCIIString();
    }
}
