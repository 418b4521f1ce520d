package com.tovekware.vexa;

import android.graphics.Bitmap;
import com.tovekware.vexa.TovekBitmapFactory.Options;
import java.nio.ByteBuffer;

/**
 * The region decoder: one pass over a JPEG, then any number of rectangles, each at the cost of its
 * own area. The rules of {@link TovekBitmapFactory} on handles and outputs hold here too.
 *
 * <p>A rectangle is given in pixels of the image at 1/{@code sample}, whose sides are rounded down.
 * The output holds {@code w} x {@code h} pixels. The colour modes are 0 for RGBA8888, 1 for RGB565
 * and 2 for I420; the "Ex" methods also take 18 for NV21 and refuse the rest, which the others take
 * as I420.
 *
 * <p>The "Ex" and native-buffer methods accept a rectangle that reaches past any edge of the image,
 * or misses it altogether. Out there RGB output is left alone and YUV output becomes black. For the
 * other methods the rectangle must begin inside the image, and what lies beyond is not written.
 */
public final class TovekBitmapRegionDecoderNative {
  static {
    System.loadLibrary("xjpegformondrel");
  }

  private TovekBitmapRegionDecoderNative() {}

  // ---- Opening and closing ----

  /**
   * Opens a file whose image has at least 16 x 16 pixels. One of up to 10 MiB is read into memory.
   * {@code options.mDecodeHandle} holds the handle while the image is scanned, so that another
   * thread can pass it to {@link TovekBitmapFactory#RegionMapCancel}, and 0 if the scan fails.
   *
   * @return the decoder, or null
   */
  public static native TovekBitmapRegionDecoderInternal nativeNewInstance(
      String path, boolean unused, Options options);

  /** As {@link #nativeNewInstance}, over a copy of the bytes. */
  public static native TovekBitmapRegionDecoderInternal nativeNewInstanceBuffer(
      byte[] data, int offset, int length, boolean unused, Options options);

  /**
   * Takes over a decode handle whose band decode is prepared, and serves rectangles once that
   * decode has ended in mode 3. The band methods still accept the handle, but from now on only
   * {@link #nativeClean} destroys it.
   *
   * @return the decoder; or null, and the handle stays the caller's
   */
  public static native TovekBitmapRegionDecoderInternal nativeNewInstanceWithOpt(
      Object unused, int handle);

  /** The image's width, or 0 for a bad handle. */
  public static native int nativeGetWidth(int handle);

  /** The image's height, or 0 for a bad handle. */
  public static native int nativeGetHeight(int handle);

  /** Destroys the decoder, or a decode handle. Returns 1, or 0 for a bad handle. */
  public static native int nativeClean(int handle);

  // ---- Rectangles ----

  /** Returns 1 or 0; -1 for a bad handle and for a bitmap that is null or cannot be locked. */
  public static native int nativeDoDecodeRegion(
      Bitmap bitmap, int handle, int x, int y, int w, int h, int colorMode, int sample);

  /** As {@link #nativeDoDecodeRegion}, for a rectangle that lies anywhere. */
  public static native int nativeDoDecodeRegionEx(
      Bitmap bitmap, int handle, int x, int y, int w, int h, int colorMode, int sample);

  /**
   * Decodes into a direct buffer, and returns 1 or 0. If the decoder has taken over a band decode
   * that has left no map, as a progressive one never does, this first scans the image for one.
   */
  public static native int nativeDoDecodeRegionToBuffer(
      ByteBuffer out, int handle, int x, int y, int w, int h, int colorMode, int sample);

  /**
   * Decodes into a new, cleared native buffer, for {@link TovekBitmapFactory#recycleNativeBuffer}.
   * Returns 1 with the buffer in {@code addressOut[0]}, or 0.
   */
  public static native int nativeDoDecodeRegionExToNativeBuffer(
      int[] addressOut, int handle, int x, int y, int w, int h, int colorMode, int sample);

  /**
   * The same in RGBA8888 or, with {@code toYuv} set, converted from that into I420 of the video
   * range, where luma runs from 16 to 235.
   */
  public static native int nativeDoDecodeRegionToNativeBuffer(
      int[] addressOut, int handle, int x, int y, int w, int h, int toYuv, int sample);
}
