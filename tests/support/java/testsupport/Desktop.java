package testsupport;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.TimeUnit;

/**
 * Drives the virtual display with xdotool, as a person at the keyboard would: for the bridge
 * library's display tests, the Swing demo's test and the file dialog benchmark.
 */
public final class Desktop {
    private Desktop() {
    }

    public static String run(String... command) {
        try {
            Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
            // Waited for before its output is read, which would block for as long as the
            // program runs: an xdotool stuck on the display must not hang the test. The
            // programs print a few lines, far less than the pipe holds.
            if (!process.waitFor(30, TimeUnit.SECONDS)) {
                process.destroyForcibly();
                throw new IllegalStateException("timed out: " + String.join(" ", command));
            }
            return new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8).trim();
        } catch (IOException e) {
            throw new IllegalStateException(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IllegalStateException(e);
        }
    }

    /**
     * Waits for a visible window whose title matches, gives it the keyboard (GTK ignores
     * xdotool's synthetic events sent to a window without it) and returns its id. xdotool
     * gives up with BadWindow when a window goes away while it looks (a dialog just answered
     * is destroyed then), so the search is repeated until a window turns up.
     */
    public static String focus(String titlePattern) {
        return focusMatching("--name", titlePattern);
    }

    /**
     * Like focus, for a window whose instance name, the first part of its WM_CLASS, matches:
     * the file dialog of an application that gives its window the dialog's title.
     */
    public static String focusInstance(String namePattern) {
        return focusMatching("--classname", namePattern);
    }

    private static String focusMatching(String what, String pattern) {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(20);
        String found = "";
        while (System.nanoTime() < deadline) {
            found = run("xdotool", "search", "--onlyvisible", what, pattern);
            for (String line : found.split("\n")) {
                if (line.matches("[0-9]+")
                        && run("xdotool", "windowfocus", "--sync", line).isEmpty()) {
                    return line;
                }
            }
            pause(20);
        }
        throw new IllegalStateException("no window with " + what + " " + pattern + ": " + found);
    }

    /**
     * Waits for the bridge library's file dialog, titled after the application: outside a
     * bundle, the simple name of the main class.
     */
    public static String focusFileDialog(String mainClass) {
        return focus("^" + mainClass + "$");
    }

    /**
     * Waits until no visible window's title matches, 20 s at most; returns whether they are
     * gone.
     */
    public static boolean awaitGone(String titlePattern) {
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(20);
        while (!run("xdotool", "search", "--onlyvisible", "--name", titlePattern).isEmpty()) {
            if (System.nanoTime() >= deadline) {
                return false;
            }
            pause(10);
        }
        return true;
    }

    /** The window's WM_CLASS and _NET_WM_NAME, as xprop prints them. */
    public static String names(String window) {
        return run("xprop", "-id", window, "WM_CLASS", "_NET_WM_NAME");
    }

    public static void keys(String... keys) {
        String[] command = new String[keys.length + 1];
        command[0] = "xdotool";
        System.arraycopy(keys, 0, command, 1, keys.length);
        run(command);
    }

    /** Clicks the left button at x, y of a window, which gives an AWT window the keyboard. */
    public static void click(String window, int x, int y) {
        run("xdotool", "mousemove", "--window", window, Integer.toString(x), Integer.toString(y),
                "click", "1");
    }

    /** Opens the location field and enters path there. */
    public static void enterPath(String path) {
        keys("key", "ctrl+l");
        pause(200);
        keys("key", "ctrl+a");
        keys("type", "--delay", "5", path);
        keys("key", "Return");
    }

    /** Saves the whole screen where a person reviewing the test run looks. */
    public static void screenshot(String name) {
        File folder = new File(System.getProperty("test.output"));
        folder.mkdirs();
        run("import", "-window", "root", new File(folder, name).getPath());
    }

    public static void pause(long milliseconds) {
        try {
            Thread.sleep(milliseconds);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }
}
