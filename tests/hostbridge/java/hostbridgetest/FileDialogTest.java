package hostbridgetest;

import com.moravane.jni.OSAccess;
import java.awt.EventQueue;
import java.awt.FileDialog;
import java.awt.Frame;
import java.io.File;
import java.io.IOException;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.channels.ServerSocketChannel;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Callable;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CopyOnWriteArrayList;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.stream.Stream;
import javax.swing.JFrame;
import javax.swing.SwingUtilities;
import javax.swing.Timer;
import testsupport.Check;
import testsupport.Desktop;

/**
 * The file dialogs on a virtual display, driven with xdotool: what the filter shows and lets
 * through, the three kinds of dialog, a throwing filter over a few files and over 10,000, dialogs
 * asked for by many threads at once, a throwing processNextEvent, a Swing application waiting on
 * its event dispatch thread, and AWT's own file dialog around ours.
 */
public final class FileDialogTest {
    private static final String NO_COCOA = "JNU_NO_COCOA_EXCEPTION";
    private static final String LOGGED = "ExceptionOccurred!";
    private static final int MANY_FILES = 10_000;
    private static final int MANY_CALLERS = 100;
    /** The dialogs' title: the application's name, here the main class's simple name. */
    private static final String TITLE = "FileDialogTest";

    private final Check check = new Check();
    // Daemon threads: a test that fails while a caller still waits in doFileDialog must end
    // the JVM with its report, not leave it waiting for that caller until ctest's timeout.
    private final ExecutorService callers = Executors.newCachedThreadPool(task -> {
        Thread thread = new Thread(task);
        thread.setDaemon(true);
        return thread;
    });
    private final OSAccess access = new OSAccess();
    private Path folder;
    private String a;
    private String b;
    private Path many;

    /** A filter that remembers what it was asked and accepts names with the given ending. */
    static final class Recording implements OSAccess.PathFilter {
        final List<String> asked = new CopyOnWriteArrayList<>();
        private final String ending;

        Recording(String ending) {
            this.ending = ending;
        }

        @Override
        public boolean accept(String path) {
            asked.add(path);
            return path.endsWith(ending);
        }
    }

    /** A filter whose every answer is a thrown exception. */
    static final class Throwing implements OSAccess.PathFilter {
        final AtomicInteger calls = new AtomicInteger();

        @Override
        public boolean accept(String path) {
            calls.incrementAndGet();
            throw new IllegalStateException("filter failed on " + path);
        }
    }

    /** One part of the test, run on a JVM that has set the dialogs up. */
    private interface Scenario {
        void run() throws Exception;
    }

    /**
     * The scenarios, in the order they run; all but the first after systemTweak. The property
     * test.scenarios names those to run (by default all), test.without those to leave out, so
     * that the long one can run beside the others, each on a display of its own.
     */
    private Map<String, Scenario> scenarios() {
        Map<String, Scenario> scenarios = new LinkedHashMap<>();
        scenarios.put("beforeSystemTweak", this::filterIsNeverAskedBeforeSystemTweak);
        scenarios.put("named", this::dialogIsNamedAfterTheApplication);
        scenarios.put("filtered", this::openShowsAndReturnsOnlyWhatTheFilterAccepts);
        scenarios.put("noRegularFile", this::filterRefusesWhatIsNoRegularFile);
        scenarios.put("folderAndSave", this::folderAndSaveDialogs);
        scenarios.put("decomposedName", this::decomposedNameReachesTheFilterComposedAndComesBackAsStored);
        scenarios.put("throwingFilter", this::throwingFilter);
        scenarios.put("throwingEvents", this::throwingProcessNextEvent);
        scenarios.put("nullFilter", this::nullFilterLetsEverythingThrough);
        scenarios.put("secondDialog", this::secondDialogWaitsForTheFirst);
        scenarios.put("manyCallers", this::manyCallersAtOnceGetTheirOwnAnswersOneDialogAtATime);
        scenarios.put("manyFiles", this::filterOverManyFilesKeepsItsReferencesInCheck);
        scenarios.put("swing", this::swingStaysResponsiveAndAwtFileDialogStillWorks);
        return scenarios;
    }

    public static void main(String[] args) throws Exception {
        FileDialogTest test = new FileDialogTest();
        Map<String, Scenario> scenarios = test.scenarios();
        List<String> names = new ArrayList<>(scenarios.keySet());
        String chosen = System.getProperty("test.scenarios");
        if (chosen != null) {
            names = new ArrayList<>(List.of(chosen.split(",")));
        }
        names.removeAll(List.of(System.getProperty("test.without", "").split(",")));
        try {
            test.setUp();
            boolean tweaked = false;
            for (String name : names) {
                Scenario scenario = scenarios.get(name);
                if (scenario == null) {
                    throw new IllegalArgumentException("no scenario " + name);
                }
                if (!tweaked && !name.equals("beforeSystemTweak")) {
                    test.access.systemTweak();
                    tweaked = true;
                }
                scenario.run();
            }
        } catch (Exception | Error e) {
            // AWT's threads would keep the JVM alive after main ends by an exception.
            e.printStackTrace();
            test.check.that(false, "the test ended early: " + e);
        } finally {
            test.callers.shutdownNow();
            test.tearDown();
        }
        test.check.finish("FileDialogTest");
        System.exit(0);
    }

    private void setUp() throws IOException {
        folder = Files.createTempDirectory("file-dialog");
        a = Files.createFile(folder.resolve("a.txt")).toString();
        b = Files.createFile(folder.resolve("b.log")).toString();
        Files.createDirectory(folder.resolve("subfolder"));
        many = Files.createDirectory(folder.resolve("many"));
        for (int index = 0; index < MANY_FILES; index++) {
            Files.createFile(many.resolve("file" + index + ".dat"));
        }
    }

    private void tearDown() throws IOException {
        try (Stream<Path> paths = Files.walk(folder)) {
            paths.sorted(Comparator.reverseOrder()).map(Path::toFile).forEach(File::delete);
        }
    }

    private Future<String> open(OSAccess receiver, Object filter) {
        return openIn(folder, receiver, filter);
    }

    private Future<String> openIn(Path where, OSAccess receiver, Object filter) {
        return ask(() -> receiver.doFileDialog(where.toUri().toASCIIString(), false, false,
                false, false, filter, null));
    }

    private Future<String> ask(Callable<String> call) {
        return callers.submit(call);
    }

    private String result(Future<String> dialog, String what) {
        try {
            return dialog.get(20, TimeUnit.SECONDS);
        } catch (TimeoutException e) {
            check.that(false, what + ": the dialog did not end");
            Desktop.keys("key", "Escape");
            return "(open)";
        } catch (ExecutionException | InterruptedException e) {
            check.that(false, what + ": " + e);
            return "(failed)";
        }
    }

    private boolean stillOpen(Future<String> dialog) {
        Desktop.pause(700);
        return !dialog.isDone();
    }

    private void filterIsNeverAskedBeforeSystemTweak() {
        Recording filter = new Recording(".txt");
        Future<String> dialog = open(access, filter);
        Desktop.focusFileDialog(TITLE);
        Desktop.enterPath(b);
        check.equal(b, result(dialog, "before systemTweak"), "before systemTweak, b.log can be chosen");
        check.equal(List.of(), filter.asked, "before systemTweak, the filter is never asked");
        brokenPipeStaysTheJvms();
    }

    /**
     * GTK and GIO ignore SIGPIPE when they start, which the library undoes: after the first
     * dialog the signal is still caught (by the JVM), not ignored.
     */
    private void brokenPipeStaysTheJvms() {
        long brokenPipe = 1L << 12;
        check.equal(0L, signalMask("SigIgn:") & brokenPipe, "SIGPIPE is not ignored after GTK started");
        check.equal(brokenPipe, signalMask("SigCgt:") & brokenPipe, "SIGPIPE is caught after GTK started");
    }

    private static long signalMask(String field) {
        try (Stream<String> lines = Files.lines(Path.of("/proc/self/status"))) {
            return lines.filter(line -> line.startsWith(field))
                    .mapToLong(line -> Long.parseUnsignedLong(line.substring(field.length()).trim(), 16))
                    .findFirst().orElse(-1L);
        } catch (IOException e) {
            return -1L;
        }
    }

    private void openShowsAndReturnsOnlyWhatTheFilterAccepts() {
        Recording filter = new Recording(".txt");
        Future<String> dialog = open(access, filter);
        Desktop.focusFileDialog(TITLE);
        Desktop.pause(500);
        Desktop.screenshot("open-dialog-txt-filter.png");
        check.that(filter.asked.contains(a) && filter.asked.contains(b),
                "the filter is asked about both regular files: " + filter.asked);
        check.that(filter.asked.stream().noneMatch(p -> p.endsWith("subfolder")),
                "the filter is not asked about the folder: " + filter.asked);

        Desktop.enterPath(b);
        check.that(stillOpen(dialog), "a typed path the filter refuses keeps the dialog open");
        Desktop.enterPath(a);
        check.equal(a, result(dialog, "choose a.txt"), "choosing a.txt returns it");

        dialog = open(access, filter);
        Desktop.focusFileDialog(TITLE);
        Desktop.keys("key", "Escape");
        check.equal(null, result(dialog, "Escape"), "Escape returns null");
    }

    /**
     * A FIFO, a socket and a link to /dev/zero, each named as the filter likes: the filter is not
     * asked about them, and a typed path to any of them keeps the dialog open.
     */
    private void filterRefusesWhatIsNoRegularFile() throws IOException, InterruptedException {
        Path special = Files.createDirectory(folder.resolve("special"));
        Path pipe = special.resolve("pipe.txt");
        check.equal(0, new ProcessBuilder("mkfifo", pipe.toString()).start().waitFor(), "mkfifo");
        Path zero = Files.createSymbolicLink(special.resolve("zero.txt"), Path.of("/dev/zero"));
        Path socketPath = special.resolve("socket.txt");
        String plain = Files.createFile(special.resolve("plain.txt")).toString();
        try (ServerSocketChannel socket = ServerSocketChannel.open(StandardProtocolFamily.UNIX)) {
            socket.bind(UnixDomainSocketAddress.of(socketPath));
            Recording filter = new Recording(".txt");
            Future<String> dialog = openIn(special, access, filter);
            Desktop.focusFileDialog(TITLE);
            Desktop.pause(500);
            for (Path refused : List.of(pipe, socketPath, zero)) {
                Desktop.enterPath(refused.toString());
                check.that(stillOpen(dialog), "a typed path to " + refused.getFileName()
                        + " keeps the dialog open");
            }
            Desktop.enterPath(plain);
            check.equal(plain, result(dialog, "special files"), "then plain.txt is returned");
            check.that(filter.asked.contains(plain) && filter.asked.stream().noneMatch(
                    p -> p.endsWith("pipe.txt") || p.endsWith("socket.txt") || p.endsWith("zero.txt")),
                    "the filter is asked about plain.txt only: " + filter.asked);
        }
    }

    private void folderAndSaveDialogs() {
        String url = folder.toUri().toASCIIString();
        String subfolder = folder.resolve("subfolder").toString();
        Future<String> dialog = ask(() -> access.doFileDialog(url, false, false, true, false,
                null, null));
        Desktop.focusFileDialog(TITLE);
        Desktop.enterPath(subfolder);
        check.equal(subfolder, result(dialog, "folder"), "the folder dialog returns the folder");

        dialog = ask(() -> access.doFileDialog(url, true, false, false, true, null,
                "report.txt"));
        Desktop.focusFileDialog(TITLE);
        Desktop.pause(300);
        Desktop.screenshot("save-dialog-dark.png");
        Desktop.keys("key", "Return");
        check.equal(folder.resolve("report.txt").toString(), result(dialog, "save"),
                "the save dialog returns report.txt in the given folder");

        String[] withNul = new String[1];
        String log = Natives.standardErrorOf(() -> {
            Future<String> nul = ask(() -> access.doFileDialog(url, true, false, false, false,
                    null, "notes\u0000.txt"));
            Desktop.focusFileDialog(TITLE);
            Desktop.pause(300);
            Desktop.keys("key", "Return");
            withNul[0] = result(nul, "save with U+0000");
        });
        check.equal(folder.resolve("notes").toString(), withNul[0],
                "a name holding U+0000 offers its part before it");
        check.that(log.contains("the file name holds U+0000; only the part before it, \"notes\","),
                "the cut name is logged: " + log);
    }

    private void decomposedNameReachesTheFilterComposedAndComesBackAsStored() throws IOException {
        Path only = Files.createDirectory(folder.resolve("nfc"));
        String stored = Files.createFile(only.resolve("caf" + "e\u0301" + ".txt")).toString();
        String composed = only.resolve("caf\u00e9.txt").toString();
        Recording filter = new Recording("");
        Future<String> dialog = ask(() -> access.doFileDialog(only.toUri().toASCIIString(),
                false, false, false, false, filter, null));
        Desktop.focusFileDialog(TITLE);
        Desktop.pause(500);
        // The one file is the row GTK selects itself.
        Desktop.keys("key", "Return");
        check.equal(stored, result(dialog, "decomposed name"), "the path comes back as stored");
        check.that(filter.asked.contains(composed) && !filter.asked.contains(stored),
                "the filter sees the composed name: " + filter.asked.stream().map(Check::show)
                        .reduce("", (x, y) -> x + " " + y));
    }

    /**
     * A filter that throws on every call, in the small folder and among 10,000 files: without
     * JNU_NO_COCOA_EXCEPTION its first exception ends the dialog; with it, every exception is
     * logged and cleared and the dialog stays usable, the throwing filter's false refusing a
     * typed path.
     */
    private void throwingFilter() {
        throwingFilterIn(folder, 2, a);
        throwingFilterIn(many, MANY_FILES, many.resolve("file0.dat").toString());
    }

    private void throwingFilterIn(Path where, int files, String typed) {
        String what = "throwing filter among " + files + " files";
        Throwing filter = new Throwing();
        Natives.setEnvironment(NO_COCOA, null);
        String[] outcome = new String[1];
        String log = Natives.standardErrorOf(() -> outcome[0] = result(openIn(where, access,
                filter), what));
        check.equal(null, outcome[0], what + ": the dialog ends with null");
        check.that(log.contains(LOGGED) && log.contains("File dialog task had an exception."),
                what + ": the exception and the failed task are logged: " + log);
        check.equal(1, filter.calls.get(), what + ": the filter is not asked after it threw");
        check.that(!log.contains("WARNING"), what + ": no JNI warning: " + log);

        Throwing cleared = new Throwing();
        Natives.setEnvironment(NO_COCOA, "");
        log = Natives.standardErrorOf(() -> {
            Future<String> dialog = openIn(where, access, cleared);
            Desktop.focusFileDialog(TITLE);
            for (int waited = 0; waited < 200 && cleared.calls.get() < files; waited++) {
                Desktop.pause(100);
            }
            Desktop.enterPath(typed);
            check.that(stillOpen(dialog), what + " with " + NO_COCOA
                    + ": the dialog stays open and a typed file gets false");
            // The first Escape leaves the location field.
            Desktop.keys("key", "Escape", "Escape");
            outcome[0] = result(dialog, what + ", cleared");
        });
        Natives.setEnvironment(NO_COCOA, null);
        check.equal(null, outcome[0], what + " with " + NO_COCOA + ": then Escape returns null");
        check.that(cleared.calls.get() >= files,
                what + " with " + NO_COCOA + ": the filter is asked about every file: "
                        + cleared.calls.get());
        check.that(occurrences(log, LOGGED) == cleared.calls.get(), what + " with " + NO_COCOA
                + ": every exception is logged: " + occurrences(log, LOGGED) + " of "
                + cleared.calls.get());
        check.that(!log.contains("File dialog task had an exception.") && !log.contains("WARNING"),
                what + " with " + NO_COCOA + ": no failed task, no JNI warning");
    }

    private static int occurrences(String text, String part) {
        int count = 0;
        for (int at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1)) {
            count++;
        }
        return count;
    }

    /** A receiver whose processNextEvent counts its calls and throws. */
    private static OSAccess throwingEvents(AtomicInteger calls) {
        return new OSAccess() {
            @Override
            public void processNextEvent() {
                calls.incrementAndGet();
                throw new IllegalStateException("events failed");
            }
        };
    }

    /** The message of the exception the dialog's call ended with, or what else happened. */
    private String thrown(Future<String> dialog, long seconds, String what) {
        try {
            return "returned " + dialog.get(seconds, TimeUnit.SECONDS);
        } catch (ExecutionException e) {
            return e.getCause().getMessage();
        } catch (TimeoutException e) {
            return "(still waiting)";
        } catch (InterruptedException e) {
            check.that(false, what + ": " + e);
            return "(interrupted)";
        }
    }

    /**
     * A processNextEvent that throws is not called again: its exception reaches the caller when
     * doFileDialog returns, once the open dialog is answered; a caller that was waiting for
     * another's dialog stops waiting at once and shows none.
     */
    private void throwingProcessNextEvent() {
        AtomicInteger ownCalls = new AtomicInteger();
        Future<String> own = open(throwingEvents(ownCalls), null);
        Desktop.focusFileDialog(TITLE);
        check.that(stillOpen(own), "the dialog stays open after its caller's processNextEvent threw");

        AtomicInteger waitingCalls = new AtomicInteger();
        Future<String> waiting = open(throwingEvents(waitingCalls), null);
        check.equal("events failed", thrown(waiting, 5, "waiting caller"),
                "a waiting caller's exception reaches it while the other dialog is open");
        check.that(!own.isDone(), "the open dialog is still open");
        Desktop.focusFileDialog(TITLE);
        Desktop.keys("key", "Escape");
        check.equal("events failed", thrown(own, 20, "own dialog"),
                "the exception reaches the caller once its dialog is answered");
        check.equal(1, ownCalls.get(), "the dialog's processNextEvent is called once");
        check.equal(1, waitingCalls.get(), "the waiting caller's processNextEvent is called once");
    }

    /**
     * Outside a bundle the dialog is titled after the main class, and its WM_CLASS gives that
     * name and the class AWT gives the windows of an application started on its main thread,
     * not the program's name, java.
     */
    private void dialogIsNamedAfterTheApplication() {
        Future<String> dialog = open(access, null);
        String window = Desktop.focusFileDialog(TITLE);
        check.equal("WM_CLASS(STRING) = \"FileDialogTest\", \"hostbridgetest-FileDialogTest\"\n"
                + "_NET_WM_NAME(UTF8_STRING) = \"FileDialogTest\"", Desktop.names(window),
                "the dialog's window class and title");
        Desktop.keys("key", "Escape");
        check.equal(null, result(dialog, "named dialog"), "Escape returns null");
    }

    private void nullFilterLetsEverythingThrough() {
        Future<String> dialog = open(access, null);
        Desktop.focusFileDialog(TITLE);
        Desktop.enterPath(b);
        check.equal(b, result(dialog, "null filter"), "with a null filter b.log can be chosen");
    }

    private void secondDialogWaitsForTheFirst() {
        Recording texts = new Recording(".txt");
        Recording logs = new Recording(".log");
        AtomicInteger waitingEvents = new AtomicInteger();
        OSAccess second = new OSAccess() {
            @Override
            public void processNextEvent() {
                waitingEvents.incrementAndGet();
            }
        };
        Future<String> first = open(access, texts);
        Desktop.focusFileDialog(TITLE);
        Future<String> waiting = open(second, logs);
        Desktop.pause(500);
        int before = waitingEvents.get();
        Desktop.pause(200);
        check.that(waitingEvents.get() > before,
                "the waiting call keeps calling its processNextEvent");
        check.equal(List.of(), logs.asked, "the waiting call's filter is not asked yet");
        Desktop.enterPath(a);
        check.equal(a, result(first, "first of two"), "the first dialog returns a.txt");
        int textQuestions = texts.asked.size();

        Desktop.focusFileDialog(TITLE);
        Desktop.enterPath(b);
        check.equal(b, result(waiting, "second of two"), "the second dialog returns b.log");
        check.that(logs.asked.contains(b), "the second dialog asks its own filter");
        check.equal(textQuestions, texts.asked.size(), "the first filter is not asked again");
    }

    /**
     * A hundred threads ask for a save dialog at once: one dialog is open at a time, every caller
     * handles its own events meanwhile, and each gets the name its own dialog offered.
     */
    private void manyCallersAtOnceGetTheirOwnAnswersOneDialogAtATime() {
        String url = folder.toUri().toASCIIString();
        List<Future<String>> dialogs = new ArrayList<>();
        List<AtomicInteger> events = new ArrayList<>();
        CountDownLatch start = new CountDownLatch(1);
        for (int index = 0; index < MANY_CALLERS; index++) {
            AtomicInteger count = new AtomicInteger();
            events.add(count);
            OSAccess receiver = new OSAccess() {
                @Override
                public void processNextEvent() {
                    count.incrementAndGet();
                }
            };
            String name = "caller-" + index + ".txt";
            dialogs.add(ask(() -> {
                start.await();
                return receiver.doFileDialog(url, true, false, false, false, null, name);
            }));
        }
        start.countDown();
        long startedAt = System.nanoTime();
        int mostOpen = 0;
        for (int answered = 0; answered < MANY_CALLERS; answered++) {
            // On a busy machine a key can reach a dialog before it takes keys: Return is
            // pressed again until the dialog ends. A second Return that finds the next
            // dialog answers that one, with its caller's own name all the same.
            for (int tries = 0; tries < 5 && done(dialogs) <= answered; tries++) {
                Desktop.focusFileDialog(TITLE);
                mostOpen = Math.max(mostOpen, Desktop.run("xdotool", "search", "--onlyvisible",
                        "--name", "^" + TITLE + "$").split("\n").length);
                Desktop.keys("key", "Return");
                for (int waited = 0; waited < 200 && done(dialogs) <= answered; waited++) {
                    Desktop.pause(20);
                }
            }
        }
        long seconds = TimeUnit.NANOSECONDS.toSeconds(System.nanoTime() - startedAt);
        check.equal(1, mostOpen, "one of the callers' dialogs is open at a time");
        for (int index = 0; index < MANY_CALLERS; index++) {
            String what = "caller " + index + " of " + MANY_CALLERS;
            check.equal(folder.resolve("caller-" + index + ".txt").toString(),
                    result(dialogs.get(index), what), what + " gets its own answer");
            check.that(events.get(index).get() > 0, what + " handles its own events");
        }
        check.that(seconds < 300, MANY_CALLERS + " dialogs in " + seconds + " s");
    }

    private static int done(List<Future<String>> dialogs) {
        return (int) dialogs.stream().filter(Future::isDone).count();
    }

    private void filterOverManyFilesKeepsItsReferencesInCheck() {
        Recording filter = new Recording(".txt");
        Future<String> dialog = ask(() -> access.doFileDialog(many.toUri().toASCIIString(),
                false, false, false, false, filter, null));
        Desktop.focusFileDialog(TITLE);
        for (int waited = 0; waited < 200 && filter.asked.size() < MANY_FILES; waited++) {
            Desktop.pause(100);
        }
        check.that(filter.asked.size() >= MANY_FILES,
                "the filter was asked about all 10,000 files: " + filter.asked.size());
        Desktop.keys("key", "Escape");
        check.equal(null, result(dialog, "10,000 files"), "Escape returns null");
    }

    private void swingStaysResponsiveAndAwtFileDialogStillWorks() throws Exception {
        JFrame[] frame = new JFrame[1];
        AtomicInteger ticks = new AtomicInteger();
        SwingUtilities.invokeAndWait(() -> {
            frame[0] = new JFrame("Swing application");
            frame[0].setSize(300, 200);
            frame[0].setVisible(true);
            new Timer(10, event -> ticks.incrementAndGet()).start();
        });
        String awtNames = awtFileDialogOpensAndCloses(frame[0], "before ours");

        CompletableFuture<String> result = new CompletableFuture<>();
        EventQueue.invokeLater(() -> result.complete(access.openFile(folder.toFile(), null)));
        Desktop.focusFileDialog(TITLE);
        int before = ticks.get();
        Desktop.pause(500);
        check.that(ticks.get() > before + 10,
                "a Swing timer keeps firing while the dialog waits on the event dispatch thread");
        Desktop.keys("key", "Escape");
        check.equal(null, result(result, "on the event dispatch thread"),
                "Escape on the event dispatch thread's dialog returns null");

        check.equal(awtNames, awtFileDialogOpensAndCloses(frame[0], "after ours"),
                "AWT's GTK dialogs keep the program's names once ours has named itself");
        EventQueue.invokeAndWait(frame[0]::dispose);
    }

    /** Returns the AWT dialog's WM_CLASS as xprop prints it. */
    private String awtFileDialogOpensAndCloses(Frame owner, String when) {
        String title = "AWT dialog " + when.replace(' ', '-');
        EventQueue.invokeLater(() -> {
            FileDialog dialog = new FileDialog(owner, title);
            dialog.setDirectory(folder.toString());
            dialog.setVisible(true);
        });
        String names = Desktop.run("xprop", "-id", Desktop.focus("^" + title + "$"), "WM_CLASS");
        Desktop.keys("key", "Escape");
        check.that(Desktop.awaitGone("^" + title + "$"),
                "java.awt.FileDialog " + when + " closes on Escape");
        return names;
    }
}
