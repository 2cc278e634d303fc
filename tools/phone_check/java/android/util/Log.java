package android.util;

/** Stand-in for a compile check where no android.jar is installed. */
public class Log {
    public static int i(String tag, String msg) { return 0; }
}
