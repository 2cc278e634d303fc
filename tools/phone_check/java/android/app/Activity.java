package android.app;

/** Stand-in for a compile check where no android.jar is installed. */
public class Activity extends android.content.Context {
    protected void onCreate(android.os.Bundle savedInstanceState) {}
    protected void onDestroy() {}
}
