package com.tovekware.vexa;

import android.graphics.Bitmap;
import java.nio.ByteBuffer;

/**
 * Resizing, cropping and converting pixels. An info array holds an image's width in element 2 and
 * its height in element 3. The methods without a result do nothing when an argument is null, when
 * the sizes do not fit the arrays or the bitmap, or when the bitmap's rows are padded.
 */
public final class TovekImageUtils {
  static {
    System.loadLibrary("xjpegformondrel");
  }

  private TovekImageUtils() {}

  /** Resizes an RGBA8888 image. */
  public static native void TkResizeImage(byte[] src, byte[] dst, int[] srcInfo, int[] dstInfo);

  /**
   * Copies {@code rect}, which is {left, top, right, bottom}, to the start of {@code dst}. Left,
   * right and the source's width count bytes, not pixels.
   */
  public static native void TkCropImage(byte[] src, byte[] dst, int[] srcInfo, int[] rect);

  /** As {@link #TkCropImage}, from a bitmap's pixels. */
  public static native void TkCropImageWithBitmap(
      Bitmap src, byte[] dst, int[] srcInfo, int[] rect);

  /**
   * Copies an ARGB_8888 or RGB_565 bitmap's pixels, without any row padding, to the start of a
   * direct buffer. Returns 1, or 0 when nothing was copied.
   */
  public static native int TkMakeBufferFromBitmap(Bitmap bitmap, ByteBuffer out);

  /** Converts a full-range I420 frame into an ARGB_8888 bitmap of the same width. */
  public static native void TkConvertYUV420ToRGBA(Bitmap dst, byte[] yuv, int width, int height);
}
