package com.tovekware.vexa;

import android.graphics.Bitmap;
import java.nio.ByteBuffer;

/**
 * Decoding and encoding JPEG. Unless it says otherwise a method returns 1 or an object for success,
 * and 0 or null for failure, whose reason goes to the log. None throws.
 *
 * <p><b>Handles</b> are ints that stand for native objects: decode handles, region decoders, native
 * buffers and Exif records. Each must be released once, by the method that says so. One that is
 * released already, made up or of the wrong kind is refused as 0 is; but in a 32-bit process, where
 * the int is the object's address, a later object may come to have the same one. Decode handles
 * and region decoders are of one kind for the methods that take either: {@link
 * TovekBitmapRegionDecoderNative#nativeClean} destroys both, and the cancels, the band methods and
 * GetExifData take both. Calls on one handle from several threads take turns, except for the two
 * that cancel.
 *
 * <p><b>Outputs</b> are filled from their first byte, in rows without padding; a buffer must be
 * direct, and its position and limit do not count. An output that is too small is refused. For RGB
 * pixels a bitmap must have the output's width and bytes per pixel; it takes YUV as plain bytes. A
 * bitmap with padded rows is refused.
 *
 * <p>A {@code sample} is a divisor of the image's sides, at least 1.
 */
public final class TovekBitmapFactory {
  static {
    System.loadLibrary("xjpegformondrel");
  }

  private TovekBitmapFactory() {}

  /** What a call is to do, and what it found. */
  public static class Options {
    /** A pixel format of xjpeg/pixel_format.h: 7 is RGBA8888, 0 RGB565, 2 I420 and 18 NV21. */
    public int inPreferredConfig = 7;

    /** Must exist, but has no effect. */
    public int inQualityOverSpeed;

    /** The option word of xjpeg/dec_info.h: fit, rotation, Exif orientation and thumbnail. */
    public int inDecodeFromOption;

    /** For the decodes in one call; a value below 1 counts as 1. */
    public int inSampleSize;

    /**
     * Receives the image's own width. A whole decode in one call first reads it as the output's
     * width, where 0 asks for the image's divided by the sample and rounded: reset it between
     * calls.
     */
    public int mWidth;

    /** As {@link #mWidth}. */
    public int mHeight;

    /** Receives a new decode handle or region decoder. Another thread may read it to cancel. */
    public volatile int mDecodeHandle;

    /** Receives an Exif record, and names the one that {@link #nativeEncodeFileFromByte} writes. */
    public int mExifHandle;
  }

  // ---- Decoding in one call. A new bitmap is ARGB_8888, so it needs a format of four bytes. ----

  /** Decodes a file into a new bitmap. A file below 20 MiB is read into memory first. */
  public static native Bitmap nativeDecodeFile(String path, Options options);

  public static native int nativeDecodeFileToBuffer(String path, ByteBuffer out, Options options);

  /** The array's memory receives the same bytes as a buffer would. */
  public static native int nativeDecodeFileToIntBuffer(String path, int[] out, Options options);

  public static native Bitmap nativeDecodeByteArray(
      byte[] data, int offset, int length, Options options);

  public static native int nativeDecodeByteArrayToBuffer(
      byte[] data, ByteBuffer out, int offset, int length, Options options);

  /**
   * Decodes a rectangle, given in pixels of the full-size image. A negative {@code x} or {@code y}
   * counts as 0, and a side that is negative or longer than the image's as the image's. All four
   * are then divided by the sample, which gives the output's size. What lies beyond the image is
   * not written.
   */
  public static native Bitmap nativePartialDecodeFile(
      String path, int x, int y, int w, int h, Options options);

  public static native Bitmap nativePartialDecodeByteArray(
      byte[] data, int offset, int length, int x, int y, int w, int h, Options options);

  public static native int nativePartialDecodeByteArrayToBuffer(
      byte[] data, ByteBuffer out, int offset, int length, int x, int y, int w, int h,
      Options options);

  // ---- Headers. Each method that begins with "native" is another name for the one above. ----

  /** Stores the image's size in {@code mWidth} and {@code mHeight}. */
  public static native int GetImageInfoFromFile(String path, Options options);

  public static native int nativeGetImageInfoFromFile(String path, Options options);

  public static native int GetImageInfoFromBuffer(
      byte[] data, int offset, int length, Options options);

  public static native int nativeGetImageInfoFromBuffer(
      byte[] data, int offset, int length, Options options);

  /**
   * Stores the image's size, and in {@code mDecodeHandle} a new decode handle, or 0 if the input
   * cannot be read. With {@code toMemory} set, a file below 20 MiB is read into memory. The handle
   * never decodes the embedded thumbnail.
   */
  public static native int CreateDecodeInfoFromFile(String path, Options options, int toMemory);

  public static native int nativeCreateDecFileInfo(String path, Options options, int toMemory);

  /** The same over a copy of the bytes; here the option word may ask for the thumbnail. */
  public static native int CreateDecodeInfoFromBuffer(
      byte[] data, int offset, int length, Options options);

  public static native int nativeCreateDecBufferInfo(
      byte[] data, int offset, int length, Options options);

  /**
   * Stores a new Exif record, for {@link #recycleNativeBuffer}, in {@code mExifHandle}. It is read
   * from the input of {@code handle}, which stays usable, or from the file if that is 0. The file
   * must exist either way.
   */
  public static native int GetExifData(String path, int handle, Options options);

  public static native int nativeGetExifData(String path, int handle, Options options);

  /**
   * Asks where a JPEG stream lies in a camera's raw file, for {@code out} as {offset, length}. No
   * raw format is supported, so the result is always 0.
   */
  public static native int GetJpegOffsetFromKRFFile(String path, int[] out);

  public static native int GetJpegOffsetFromKRFBuffer(
      byte[] data, int offset, int length, int[] out);

  // ---- Decoding from a handle, which is destroyed whatever the result, unless the output is null
  // or an empty address array. ----

  /** Decodes the whole image into {@code width} x {@code height} pixels. */
  public static native int DecodeJPEGFromFile(
      int handle, Bitmap bitmap, int width, int height, int sample);

  public static native int nativeDecodeJPEG(
      int handle, Bitmap bitmap, int width, int height, int sample);

  /** The same pixels; only the rule for when to use several threads differs. */
  public static native int DecodeJPEGThumbnail(
      int handle, Bitmap bitmap, int width, int height, int sample);

  public static native int DecodeJPEGThumbnailToBuffer(
      int handle, ByteBuffer out, int width, int height, int sample);

  /** On success {@code addressOut[0]} is a new native buffer, for {@link #recycleNativeBuffer}. */
  public static native int DecodeJPEGThumbnailToNativeBuffer(
      int handle, int[] addressOut, int width, int height, int sample);

  /** Decodes a rectangle, given as for {@link #nativePartialDecodeFile}. */
  public static native int PartialDecodeJPEGFromFile(
      int handle, Bitmap bitmap, int x, int y, int w, int h, int sample);

  public static native int PartialDecodeJPEGToBuffer(
      int handle, ByteBuffer out, int x, int y, int w, int h, int sample);

  // ---- Cancelling and releasing ----

  /**
   * Makes the handle's running decode, or its next band, end early. It is safe from any thread at
   * any time, but a decode or a preparation that begins later forgets it. A region decoder ends the
   * rectangle under way, or else the next one, and decodes those after it.
   */
  public static native void DecodeCancel(int handle);

  /** The same for the scan with which a region decoder opens. */
  public static native void RegionMapCancel(int handle);

  /**
   * Destroys a decode handle. Returns 3 if it held no band decode, 1 if that had ended with a
   * region map, else 4; and 0 for a bad handle.
   */
  public static native int AbortJPEGFromFileIter(int handle);

  /** Frees a native buffer or an Exif record. */
  public static native void recycleNativeBuffer(int address);

  // ---- Decoding in bands ----

  /**
   * Prepares a band decode at {@code width} x {@code height}, which every band call must repeat.
   *
   * <p>A band call returns 4 while more bands follow, 1 for the last, 6 once cancelled and 0 on
   * failure. It destroys the handle unless it returns 4, or refuses its output, size or mode before
   * it decodes. In mode 1 the output holds one band, of an even number of rows; in mode 0 it holds
   * the whole picture. Adding 2 builds a region map on the way.
   *
   * @return 1 when ready; 4 to be called again; 0 on failure, which destroys the handle
   */
  public static native int PrepareJPEGFromFileIter(int handle, int width, int height);

  /**
   * The same with the resume points that {@link #DecodeJPEGGetMidpoint} left at {@code
   * blob[offset]}, or none for null. A blob that is cut short or from another image is a failure.
   */
  public static native int PrepareJPEGFromFileIterMidpoint(
      int handle, byte[] blob, int offset, int width, int height);

  /** Decodes the next {@code bandRows} rows. */
  public static native int DecodeJPEGFromFileIter(
      int handle, Bitmap bitmap, int width, int height, int mode, int bandRows);

  /** The same into a buffer that has room for {@code capacityRows} rows. */
  public static native int DecodeJPEGFromFileIterToBuffer(
      int handle, ByteBuffer out, int capacityRows, int width, int height, int mode, int bandRows);

  /**
   * Decodes the next band between margins that hold its neighbouring rows, as xjpeg/bands.h lays
   * out: for RGB, one row above and one below. The mode is 1 or 3. In mode 3 the handle outlives
   * the last band, for {@link TovekBitmapRegionDecoderNative#nativeNewInstanceWithOpt}.
   */
  public static native int DecodeJPEGFromFileIter4KVRToBuffer(
      int handle, ByteBuffer out, int unused, int width, int height, int mode, int bandRows);

  /** The same for a band of the bitmap's height less 2. */
  public static native int DecodeJPEGFromFileIter4KVR(
      int handle, Bitmap bitmap, int width, int height, int mode);

  /** The same within a segment: 1 starts at the top, and k + 1 at resume point k. */
  public static native int DecodeJPEGFromFileIter4KVRToBufferMidpoint(
      int handle, ByteBuffer out, int segment, int unused, int width, int height, int mode,
      int bandRows);

  /**
   * Decodes the next band with margins, within a segment unless that is 0, and cuts it into one new
   * native buffer for each element of {@code tiles}. Tile k holds columns k * tileWidth - 1 to (k +
   * 1) * tileWidth, as far as they exist, of bandRows + 2 rows. Tiles that do not cover the width
   * are refused; one that lies beyond it also destroys the handle. After a failure in the cutting,
   * the elements without a tile are 0. The band is cut as rows of 2 bytes a pixel for RGB565, I420
   * and NV21 and of 4 for all else, so only formats 0, 5, 7 and 8 give several tiles as pictures.
   */
  public static native int DecodeJPEGFromFileIter4KVRToNativeBufferArray(
      int handle, int mode, int width, int height, int[] tiles, int tileWidth, int bandRows,
      int segment);

  // ---- Resume points. A blob is a little-endian int, then that many records of 68 bytes. ----

  /**
   * As {@link #DecodeJPEGThumbnail}, and leaves up to {@code count} evenly spaced resume points, at
   * most 4, in {@code blob}, which needs room for them all. A progressive image has none.
   */
  public static native int DecodeJPEGGetMidpoint(
      int handle, Bitmap bitmap, byte[] blob, int count, int width, int height, int sample);

  /** The count at {@code blob[offset]}, or 0 if there is none. */
  public static native int GetMidPointCount(byte[] blob, int offset);

  /** The row at which a prepared handle's resume point, from 1, starts at 1/divisor; else 0. */
  public static native int GetJPEGMidPoint(int handle, int divisor, int index);

  /** Does nothing, and returns 1. */
  public static native int GetMidpoint(byte[] blob);

  /** Frees a native buffer, and returns 1. */
  public static native int DestroyMidpointInfo(int address);

  // ---- Encoding, baseline. The options may be null. ----

  /**
   * Encodes an ARGB_8888 or RGB_565 bitmap, without Exif, and copies as much as fits into {@code
   * out}. Returns the JPEG's whole size, or 0.
   */
  public static native int nativeEncodeByteArray(
      Bitmap bitmap, byte[] out, int unused, int quality, Options options);

  /** The same into a file. Returns 1 or 0. */
  public static native int nativeEncodeFile(
      Bitmap bitmap, String path, int unused1, int unused2, int quality, Options options);

  /** Encodes pixels of {@code inPreferredConfig}, or else RGBA8888, with {@code mExifHandle}. */
  public static native int nativeEncodeFileFromByte(
      byte[] data, String path, int width, int height, int quality, Options options);

  // ---- Benchmarking ----

  /**
   * The peak signal-to-noise ratio in dB over the first {@code n} bytes of two bitmaps: infinite if
   * they are equal, NaN if n is below 1, and -1 on failure. With {@code writeResult} 1 it appends a
   * line to /sdcard/testresult/ConformanceTestResult.txt: for mode 101 with two decode times, and
   * else with the mode as an encode's quality, its time and the sizes before and after.
   */
  public static native double CompareJPEG(
      Bitmap a, Bitmap b, String name, int n, int mode, long t1, long t2, long t3, int writeResult);
}
