package com.tovekware.vexa;

import android.graphics.Bitmap;

/** The class as a code shrinker might leave it, without the fields that Java code never uses. */
public final class TovekBitmapFactory {
  static {
    System.loadLibrary("xjpegformondrel");
  }

  public static class Options {
    public int inPreferredConfig;
    public int inQualityOverSpeed;
    public int inDecodeFromOption;
    public int mWidth;
  }

  public static native Bitmap nativeDecodeFile(String path, Options options);

  public static native int CreateDecodeInfoFromFile(String path, Options options, int toMemory);

  public static native int GetExifData(String path, int handle, Options options);

  // Declared so that it takes an object of the wrong class.
  public static native int GetImageInfoFromFile(String path, Object options);
}
