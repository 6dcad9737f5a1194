package demo;

import java.util.List;

/** The demo bundle's application: shows what the launcher handed the JVM. */
public final class DemoApp {
    private DemoApp() {}

    private static final List<String> LAUNCHER_PROPERTIES = List.of(
            "java.library.path", "java.class.path", "demo.bundle", "demo.runtime", "demo.greeting",
            "LibraryDirectory", "DocumentsDirectory", "ApplicationSupportDirectory", "CachesDirectory",
            "ApplicationDirectory", "AutosavedInformationDirectory", "DesktopDirectory", "DownloadsDirectory",
            "MoviesDirectory", "MusicDirectory", "PicturesDirectory", "SharedPublicDirectory",
            "SystemLibraryDirectory", "SystemApplicationSupportDirectory", "SystemCachesDirectory",
            "SystemApplicationDirectory", "SystemUserDirectory", "UserHome", "SandboxEnabled", "DarkMode",
            "LaunchModifierFlags", "LaunchModifierFlagCapsLock", "LaunchModifierFlagShift",
            "LaunchModifierFlagControl", "LaunchModifierFlagOption", "LaunchModifierFlagCommand",
            "LaunchModifierFlagNumericPad", "LaunchModifierFlagHelp", "LaunchModifierFlagFunction");

    public static void main(String[] args) {
        System.out.println();
        System.out.println("Hello from the demo application, running on Java " + Runtime.version()
                + " in " + System.getProperty("java.home"));
        System.out.println("Arguments (" + args.length + "):");
        for (String arg : args) {
            System.out.println("  '" + arg + "'");
        }
        System.out.println("System properties from the launcher:");
        for (String name : LAUNCHER_PROPERTIES) {
            String value = System.getProperty(name);
            if (value != null) {
                System.out.println("  " + name + " = " + value);
            }
        }
        System.out.println("Maximum heap: " + Runtime.getRuntime().maxMemory() / (1024 * 1024) + " MiB");
        System.out.println("DEMO_RESOURCES = " + System.getenv("DEMO_RESOURCES"));
    }
}
