package com.brivok.tool.jni;

import java.util.ArrayList;
import java.util.List;

// Stand-in for the host activity's class: records every event the game sends and lets the
// test send messages back from Java threads.
public final class ToolJni {
    private static final List<String> received = new ArrayList<>();
    private static final List<String> receivedThreads = new ArrayList<>();
    private static String refuse = null;

    private ToolJni() {}

    public static synchronized void revMessage(String text, int number) {
        received.add(text + "|" + number);
        receivedThreads.add(Thread.currentThread().getName());
        if (text != null && text.equals(refuse)) {
            throw new IllegalStateException("host refused " + text);
        }
    }

    public static native void sendJniMessage(String text, int number);

    // Events received so far, as "text|number", oldest first; clears the record.
    public static synchronized String[] takeReceived() {
        String[] out = received.toArray(new String[0]);
        received.clear();
        receivedThreads.clear();
        return out;
    }

    public static synchronized String[] receivedThreads() {
        return receivedThreads.toArray(new String[0]);
    }

    // revMessage throws for this text from now on (null: never).
    public static synchronized void refuse(String text) {
        refuse = text;
    }

    // Sends count messages "prefix i" with number i from a new Java thread; returns at once.
    public static Thread sendFromThread(final String prefix, final int count) {
        Thread t = new Thread(() -> {
            for (int i = 0; i < count; ++i) {
                sendJniMessage(prefix + " " + i, i);
            }
        }, "host-sender");
        t.start();
        return t;
    }

    public static void sendNull(int number) {
        sendJniMessage(null, number);
    }
}
