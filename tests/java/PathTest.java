import static com.tovekware.vexa.TovekBitmapFactory.*;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.tovekware.vexa.TovekBitmapRegionDecoderNative;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.Test;

/** Paths name the files that Java names, whatever characters they hold. */
public class PathTest extends Fixture {
  @Test
  public void aNameWithCharactersBeyondTheFirstPlaneFindsItsFile() throws IOException {
    // An emoji is a surrogate pair in Java, and one four-byte character on the disk.
    Path folder = Files.createTempDirectory("caf\u00e9 \uD83D\uDCF7");
    String photo = Files.write(folder.resolve("photo.jpg"), PHOTO).toString();

    QUARTER.assertFills(nativeDecodeFile(photo, options(RGBA, 4)));
    Options options = new Options();
    assertEquals(1, GetExifData(photo, 0, options));
    assertEquals(MODEL, Probe.cameraModel(options.mExifHandle));
    recycleNativeBuffer(options.mExifHandle);
    int decoder = TovekBitmapRegionDecoderNative.nativeNewInstance(photo, false, options).mHandle;
    assertEquals(1, TovekBitmapRegionDecoderNative.nativeClean(decoder));

    Path copy = folder.resolve("\uD83C\uDF04.jpg");
    assertEquals(1, nativeEncodeFileFromByte(QUARTER.bytes(), copy.toString(), 160, 140, 90, null));
    assertTrue(Files.size(copy) > 0);
  }
}
