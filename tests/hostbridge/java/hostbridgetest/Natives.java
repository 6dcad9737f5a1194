package hostbridgetest;

/** The test library's native methods, which call the bridge library's exports. */
final class Natives {
    static final int CREATE_FROM_NSSTRING = 0;
    static final int CREATE_FROM_CFSTRINGREF = 1;
    static final int NSSTRING_TO_JAVA_STRING = 2;
    static final int NORMALIZED_PATH = 3;
    static final int[] CONVERSIONS = {
        CREATE_FROM_NSSTRING, CREATE_FROM_CFSTRINGREF, NSSTRING_TO_JAVA_STRING, NORMALIZED_PATH
    };
    static final String[] CONVERSION_NAMES = {
        "CreateJavaStringFromNSString", "CreateJavaStringFromCFStringRef", "NSStringToJavaString",
        "NormalizedPathJavaStringFromNSString"
    };

    static {
        // The bridge library is loaded by its own class, as an application loads it.
        try {
            Class.forName("com.moravane.jni.OSAccess");
        } catch (ClassNotFoundException e) {
            throw new ExceptionInInitializerError(e);
        }
        System.loadLibrary("hostbridge_jvmtest");
    }

    private Natives() {
    }

    /** ConvertToNSString; the string belongs to this thread's autorelease pool. */
    static native long toNSString(String text);

    static native String fromNSString(long string, int conversion);

    static native boolean nullInputsGiveNullWithoutJni();

    static native boolean theVMIsThisVM();

    static native int unloadAndLoadAgain();

    /** Sets a variable of the process environment, or unsets it for a null value. */
    static native void setEnvironment(String name, String value);

    /**
     * Converts on this thread and reports {the platform exception raised as name|reason, the Java
     * exception left pending, the result: "null", "string" or "none" when an exception unwound
     * the call, what went to standard error}.
     */
    static native String[] observe(long string, int conversion);

    /** The address of the bridge library's file-dialog delegate gOSAccess; 0 while none. */
    static native long delegateAddress();

    /** Runs action and returns what the process wrote to standard error meanwhile. */
    static native String standardErrorOf(Runnable action);

    /**
     * Takes X display number N for a socket of this process that answers nobody: listening, it
     * takes connections and never answers them; otherwise it refuses them. Returns N, or -1.
     */
    static native int holdDisplay(boolean listening);

    /** Gives a display of holdDisplay back. */
    static native void releaseDisplay(int number);

    /** count rounds of ConvertToNSString followed by each of the four other conversions. */
    static native void churn(String text, int count);
}
