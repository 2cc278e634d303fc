package android.content;

/** Stand-in for a compile check where no android.jar is installed. */
public interface DialogInterface {
    void dismiss();

    interface OnClickListener {
        void onClick(DialogInterface dialog, int which);
    }
}
