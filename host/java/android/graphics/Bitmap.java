package android.graphics;

import java.nio.ByteBuffer;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;

/** A stand-in for the part of Android's bitmap that the library uses, with probes for tests. */
public final class Bitmap {
  /** Pixel layouts. ARGB_8888 holds the bytes R, G, B, A, despite its name. */
  public enum Config {
    ALPHA_8(8, 1),
    RGB_565(4, 2),
    ARGB_8888(1, 4);

    private final int nativeFormat;
    private final int pixelBytes;

    Config(int nativeFormat, int pixelBytes) {
      this.nativeFormat = nativeFormat;
      this.pixelBytes = pixelBytes;
    }
  }

  private static final AtomicInteger openLocks = new AtomicInteger();
  private static final AtomicBoolean nextLockFails = new AtomicBoolean();

  // host/bitmap.c reads these four by name.
  private final int width;
  private final int height;
  private final int rowBytes;
  private final int nativeFormat;

  private final ByteBuffer pixels;
  private volatile boolean recycled;

  private Bitmap(int width, int height, Config config, int rowPadding) {
    if (width <= 0 || height <= 0) {
      throw new IllegalArgumentException("a bitmap cannot be empty");
    }
    this.width = width;
    this.height = height;
    rowBytes = Math.multiplyExact(width, config.pixelBytes) + rowPadding;
    nativeFormat = config.nativeFormat;
    pixels = ByteBuffer.allocateDirect(Math.multiplyExact(rowBytes, height));
  }

  public static Bitmap createBitmap(int width, int height, Config config) {
    return new Bitmap(width, height, config, 0);
  }

  public int getWidth() {
    return width;
  }

  public int getHeight() {
    return height;
  }

  /** Afterwards the pixels cannot be locked. */
  public void recycle() {
    recycled = true;
  }

  // ---- Not on Android ----

  /** A bitmap with unused bytes after each row. */
  public static Bitmap createPadded(int width, int height, Config config, int rowPadding) {
    return new Bitmap(width, height, config, rowPadding);
  }

  /** The pixel memory itself, padding included. */
  public ByteBuffer pixels() {
    return pixels.duplicate();
  }

  /** Makes the next AndroidBitmap_lockPixels fail, whichever bitmap it is for. */
  public static void failNextLock() {
    nextLockFails.set(true);
  }

  /** Locks less unlocks, over all bitmaps. */
  public static int openLocks() {
    return openLocks.get();
  }

  // host/bitmap.c calls these two.

  private ByteBuffer lockPixels() {
    if (nextLockFails.getAndSet(false) || recycled) {
      throw new IllegalStateException("the pixels cannot be locked");
    }
    openLocks.incrementAndGet();
    return pixels;
  }

  private void unlockPixels() {
    openLocks.decrementAndGet();
  }
}
