package android.app;

import android.content.Context;
import android.content.DialogInterface;

/** Stand-in for a compile check where no android.jar is installed. */
public class AlertDialog implements DialogInterface {
    public void show() {}
    public void dismiss() {}
    public void setMessage(CharSequence message) {}

    public static class Builder {
        public Builder(Context context) {}
        public Builder setTitle(CharSequence title) { return this; }
        public Builder setMessage(CharSequence message) { return this; }
        public Builder setCancelable(boolean cancelable) { return this; }
        public Builder setNegativeButton(CharSequence text, DialogInterface.OnClickListener l) {
            return this;
        }
        public AlertDialog create() { return new AlertDialog(); }
    }
}
