package org.libsdl.app;

/** The members of SDL's activity that the game's activity uses, for a compile check only. */
public class SDLActivity extends android.app.Activity {
    protected void onCreate(android.os.Bundle savedInstanceState) {}
    protected void onDestroy() {}
    protected String[] getLibraries() {
        return new String[0];
    }
}
