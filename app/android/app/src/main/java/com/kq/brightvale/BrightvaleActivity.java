package com.kq.brightvale;

import android.app.AlertDialog;
import android.content.Context;
import android.content.DialogInterface;
import android.media.AudioAttributes;
import android.media.AudioFocusRequest;
import android.media.AudioManager;
import android.os.Build;
import android.os.Bundle;
import android.os.Handler;
import android.os.Looper;
import android.util.Log;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL runs the game in it, and it is the shell the game asks for
 * rewarded videos ("showVideoAD") and hands the analytics start to ("startAnalytics").
 *
 * Until an advert service is wired in, a rewarded video is a plain dialog that counts down
 * its length; closing it or reaching the end answers the game once, like a real video would.
 * The game itself decides whether the video was watched long enough.
 *
 * While the game is on screen it holds the audio focus: when another app takes it (a call,
 * a navigation prompt, another player) the game's sound is held or quietened, and it comes
 * back when the focus does.
 */
public class BrightvaleActivity extends SDLActivity {
    private static final String TAG = "brightvale";
    private static final int VIDEO_SECONDS = 15;

    /** The running activity, read by the game before it asks for a video. */
    public static BrightvaleActivity _instance;

    private final Handler mainThread = new Handler(Looper.getMainLooper());
    private AlertDialog video;

    /** The game's answer entry: the video has ended (posted to the game's thread there). */
    public static native void nativeVideoEnded();

    /** A change of the audio focus (AudioManager.AUDIOFOCUS_*), posted to the game's thread. */
    public static native void nativeAudioFocus(int change);

    private AudioManager audio;
    private AudioFocusRequest focusRequest;
    private final AudioManager.OnAudioFocusChangeListener focusListener =
            new AudioManager.OnAudioFocusChangeListener() {
                @Override
                public void onAudioFocusChange(int change) {
                    tellAudioFocus(change);
                }
            };

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        _instance = this;
        audio = (AudioManager) getSystemService(Context.AUDIO_SERVICE);
    }

    @Override
    protected void onResume() {
        super.onResume();
        requestAudioFocus();
    }

    @Override
    protected void onPause() {
        // The game holds its own sound while it is away; the focus goes back to the others.
        abandonAudioFocus();
        super.onPause();
    }

    private void requestAudioFocus() {
        if (audio == null) {
            return;
        }
        int result;
        if (Build.VERSION.SDK_INT >= 26) {
            if (focusRequest == null) {
                AudioAttributes game = new AudioAttributes.Builder()
                        .setUsage(AudioAttributes.USAGE_GAME)
                        .setContentType(AudioAttributes.CONTENT_TYPE_MUSIC)
                        .build();
                // The game quietens itself when asked to duck, so the system leaves it to it.
                focusRequest = new AudioFocusRequest.Builder(AudioManager.AUDIOFOCUS_GAIN)
                        .setAudioAttributes(game)
                        .setWillPauseWhenDucked(true)
                        .setOnAudioFocusChangeListener(focusListener, mainThread)
                        .build();
            }
            result = audio.requestAudioFocus(focusRequest);
        } else {
            result = audio.requestAudioFocus(
                    focusListener, AudioManager.STREAM_MUSIC, AudioManager.AUDIOFOCUS_GAIN);
        }
        if (result == AudioManager.AUDIOFOCUS_REQUEST_GRANTED) {
            tellAudioFocus(AudioManager.AUDIOFOCUS_GAIN);
        } else {
            // Another app keeps the sound (a call): the game stays silent until it is given.
            tellAudioFocus(AudioManager.AUDIOFOCUS_LOSS_TRANSIENT);
        }
    }

    /** Passes a focus change to the game; without its library (SDL has shown why) nobody hears. */
    private static void tellAudioFocus(int change) {
        try {
            nativeAudioFocus(change);
        } catch (UnsatisfiedLinkError e) {
            Log.w(TAG, "audio focus change " + change + " before the game's library is loaded");
        }
    }

    private void abandonAudioFocus() {
        if (audio == null) {
            return;
        }
        if (Build.VERSION.SDK_INT >= 26) {
            if (focusRequest != null) {
                audio.abandonAudioFocusRequest(focusRequest);
            }
        } else {
            audio.abandonAudioFocus(focusListener);
        }
    }

    @Override
    protected void onDestroy() {
        if (_instance == this) {
            _instance = null;
        }
        super.onDestroy();
    }

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "main"};
    }

    /** Asked by the game, on its own thread; returns at once. */
    public static void showVideoAD() {
        final BrightvaleActivity activity = _instance;
        if (activity == null) {
            return;
        }
        activity.mainThread.post(new Runnable() {
            @Override
            public void run() {
                activity.playVideo();
            }
        });
    }

    /** Handed the application key and channel once, when the game starts. */
    public static void startAnalytics(String appKey, String channel) {
        // The analytics library of the release build takes these here. The key is build
        // configuration, not a secret, but it is still kept out of the log.
        Log.i(TAG, "analytics started on channel " + channel);
    }

    private void playVideo() {
        if (video != null) {
            return;
        }
        final int[] left = {VIDEO_SECONDS};
        final boolean[] answered = {false};
        final Runnable answer = new Runnable() {
            @Override
            public void run() {
                if (answered[0]) {
                    return;
                }
                answered[0] = true;
                if (video != null) {
                    video.dismiss();
                    video = null;
                }
                nativeVideoEnded();
            }
        };
        video = new AlertDialog.Builder(this)
                .setTitle("视频")
                .setMessage(message(left[0]))
                .setCancelable(false)
                .setNegativeButton("关闭", new DialogInterface.OnClickListener() {
                    @Override
                    public void onClick(DialogInterface dialog, int which) {
                        answer.run();
                    }
                })
                .create();
        video.show();
        mainThread.postDelayed(new Runnable() {
            @Override
            public void run() {
                if (answered[0]) {
                    return;
                }
                left[0] -= 1;
                if (left[0] <= 0) {
                    answer.run();
                    return;
                }
                if (video != null) {
                    video.setMessage(message(left[0]));
                }
                mainThread.postDelayed(this, 1000);
            }
        }, 1000);
    }

    private static String message(int secondsLeft) {
        return "视频播放中… " + secondsLeft;
    }
}
