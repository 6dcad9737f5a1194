package demotest;

import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import testsupport.Check;
import testsupport.Desktop;

/**
 * The Swing demo bundle on a virtual display, started through its launcher as a user starts it:
 * its Open button opens the bridge library's file dialog with the demo's filter, a file the
 * filter refuses keeps it open, a text file comes back on standard output (and in the window,
 * which the screenshot shows), and Ctrl+Q ends the application with status 0 and nothing on
 * standard error. The system property swing.demo names the bundle.
 */
public final class SwingDemoTest {
    /** Points on the window's button, at its left edge, and on its label. */
    private static final int BUTTON_X = 30;
    private static final int LABEL_X = 400;
    private static final int MIDDLE_Y = 60;

    private SwingDemoTest() {
    }

    public static void main(String[] args) throws Exception {
        Check check = new Check();
        Path folder = Files.createTempDirectory("swing-demo");
        Path files = Files.createDirectory(folder.resolve("files"));
        String text = Files.createFile(files.resolve("notes.txt")).toString();
        String other = Files.createFile(files.resolve("notes.md")).toString();
        File errors = folder.resolve("errors.txt").toFile();
        // The folder of files as an argument, where the dialog opens.
        Process app = new ProcessBuilder(System.getProperty("swing.demo")
                + "/Contents/MacOS/launcher", files.toString())
                .redirectError(errors).start();
        BlockingQueue<String> lines = lines(app);
        try {
            String window = Desktop.focus("^Swing Demo$");
            Desktop.click(window, BUTTON_X, MIDDLE_Y);
            // The dialog carries the bundle's name, its window's title too: the instance name
            // in its WM_CLASS tells it apart. Its class is the one AWT gives the application's
            // windows, from the main class the bundle names.
            String dialog = Desktop.focusInstance("^Swing Demo$");
            check.equal("WM_CLASS(STRING) = \"Swing Demo\", \"swingdemo-SwingDemo\"\n"
                    + "_NET_WM_NAME(UTF8_STRING) = \"Swing Demo\"", Desktop.names(dialog),
                    "the dialog's window class and title");
            Desktop.pause(500);
            Desktop.screenshot("swing-demo-dialog.png");
            Desktop.enterPath(other);
            check.equal(null, lines.poll(700, TimeUnit.MILLISECONDS),
                    "a file the filter refuses keeps the dialog open");
            Desktop.enterPath(text);
            check.equal("Chosen: " + text, lines.poll(20, TimeUnit.SECONDS),
                    "the chosen text file");
            Desktop.pause(300);
            Desktop.screenshot("swing-demo-chosen.png");

            // The window takes the keyboard back once its click has been handled, which a
            // loaded machine may delay past the key press.
            boolean ended = false;
            for (int tries = 0; tries < 3 && !ended; tries++) {
                Desktop.click(window, LABEL_X, MIDDLE_Y);
                Desktop.pause(300);
                Desktop.keys("key", "ctrl+q");
                ended = app.waitFor(5, TimeUnit.SECONDS);
            }
            check.that(ended, "Ctrl+Q ends the application");
            check.equal(0, ended ? app.exitValue() : null, "the exit status");
            check.equal("", Files.readString(errors.toPath()), "standard error");
        } finally {
            app.destroyForcibly().waitFor();
            try (Stream<Path> paths = Files.walk(folder)) {
                paths.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
            }
        }
        check.finish("SwingDemoTest");
    }

    /** The process's standard output, line by line as it comes. */
    private static BlockingQueue<String> lines(Process process) {
        BlockingQueue<String> lines = new LinkedBlockingQueue<>();
        Thread reader = new Thread(() -> {
            try (BufferedReader output = new BufferedReader(new InputStreamReader(
                    process.getInputStream(), StandardCharsets.UTF_8))) {
                for (String line = output.readLine(); line != null; line = output.readLine()) {
                    lines.add(line);
                }
            } catch (IOException e) {
                lines.add(e.toString());
            }
        }, "standard output");
        reader.setDaemon(true);
        reader.start();
        return lines;
    }
}
