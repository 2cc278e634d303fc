package android.content;

/** Stand-in for a compile check where no android.jar is installed. */
public class Context {}
