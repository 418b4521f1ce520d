import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import android.graphics.Bitmap;
import com.tovekware.vexa.TovekBitmapFactory;
import com.tovekware.vexa.TovekBitmapFactory.Options;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import org.junit.After;
import org.junit.AfterClass;
import org.junit.Before;

/** The photos that the tests share, and the check that each test leaves nothing behind. */
public abstract class Fixture {
  static final int RGB565 = 0;
  static final int I420 = 2;
  static final int RGBA = 7;
  static final int NV21 = 18;

  // Large enough for the natives to choose several threads.
  static final int WIDTH = 640;
  static final int HEIGHT = 560;

  static final String MODEL = "Pinhole 3";
  static final byte[] PHOTO = encodePattern(WIDTH, HEIGHT, false, MODEL);
  static final byte[] PROGRESSIVE = encodePattern(WIDTH, HEIGHT, true, null);
  static final byte[] TEXT = "This is a letter, not a picture.".getBytes();
  static final String PATH = save(PHOTO);
  static final Image FULL = decode(PHOTO, RGBA, WIDTH, HEIGHT);
  static final Image QUARTER = decode(PHOTO, RGBA, WIDTH / 4, HEIGHT / 4);

  private int handlesBefore;

  @Before
  public void startClean() {
    handlesBefore = Probe.handleCount();
    Probe.takeErrors();
  }

  @After
  public void nothingIsLeft() {
    assertEquals("handles", handlesBefore, Probe.handleCount());
    assertEquals("bitmap locks", 0, Bitmap.openLocks());
  }

  @AfterClass
  public static void theRegistryIsEmpty() {
    assertEquals("live handles after the class", 0, Probe.handleCount());
  }

  static byte[] encodePattern(int width, int height, boolean progressive, String model) {
    return Probe.encode(
        Image.pattern(width, height).bytes(), RGBA, width, height, 90, progressive, model);
  }

  /** The C API's decode into RGBA or RGB565. */
  static Image decode(byte[] jpeg, int format, int width, int height) {
    Image image = new Image(width, height, format == RGBA ? 4 : 2);
    assertTrue(Probe.decode(jpeg, format, width, height, image.bytes()));
    return image;
  }

  static String save(byte[] bytes) {
    try {
      return Files.write(Files.createTempFile("photo", ".jpg"), bytes).toString();
    } catch (IOException e) {
      throw new UncheckedIOException(e);
    }
  }

  static Options options(int format, int sample) {
    Options options = new Options();
    options.inPreferredConfig = format;
    options.inSampleSize = sample;
    return options;
  }

  static int newHandle(byte[] jpeg, int format) {
    Options options = options(format, 1);
    assertEquals(1, TovekBitmapFactory.CreateDecodeInfoFromBuffer(jpeg, 0, jpeg.length, options));
    return options.mDecodeHandle;
  }

  /** A decode handle that reads the photo from its path. */
  static int newHandle() {
    Options options = new Options();
    assertEquals(1, TovekBitmapFactory.CreateDecodeInfoFromFile(PATH, options, 0));
    return options.mDecodeHandle;
  }

  static void assertDestroyed(int handle) {
    assertEquals(0, TovekBitmapFactory.AbortJPEGFromFileIter(handle));
  }

  /** Checks a native buffer's contents and frees it. */
  static void assertHandedOut(byte[] expected, int buffer) {
    assertArrayEquals(expected, Probe.read(buffer, expected.length));
    TovekBitmapFactory.recycleNativeBuffer(buffer);
  }

  static void assertLogged(String message) {
    assertEquals("TovekBitmapFactory: " + message, Probe.takeErrors());
  }
}
