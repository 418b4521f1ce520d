import static com.tovekware.vexa.TovekBitmapFactory.*;
import static com.tovekware.vexa.TovekBitmapRegionDecoderNative.*;
import static org.junit.Assert.assertEquals;

import android.graphics.Bitmap;
import com.tovekware.vexa.TovekBitmapRegionDecoderInternal;
import org.junit.After;
import org.junit.Test;

/**
 * A second thread cancels without pause, whatever becomes of the handle. Each test repeats its work
 * until a cancel has come in time.
 */
public class CancelTest extends Fixture {
  private static final int TIMEOUT_MS = 120_000;

  private final Options options = new Options();
  private Thread canceller;

  private void keepCalling(Runnable cancel) {
    canceller =
        new Thread(
            () -> {
              while (!Thread.interrupted()) cancel.run();
            });
    canceller.start();
  }

  @After
  public void stopCancelling() throws InterruptedException {
    canceller.interrupt();
    canceller.join();
  }

  @Test(timeout = TIMEOUT_MS)
  public void aCancelRacesWithTheDecodeThatDestroysTheHandle() {
    keepCalling(() -> DecodeCancel(options.mDecodeHandle));
    for (int cancelled = 0; cancelled < 10; ) {
      assertEquals(1, CreateDecodeInfoFromFile(PATH, options, 1));
      Bitmap bitmap = FULL.blankBitmap();
      if (DecodeJPEGFromFile(options.mDecodeHandle, bitmap, WIDTH, HEIGHT, 1) == 0) {
        cancelled++;
      } else {
        FULL.assertFills(bitmap);
      }
    }
  }

  @Test(timeout = TIMEOUT_MS)
  public void aRegionDecoderCanBeCancelledWhileItOpens() {
    keepCalling(() -> RegionMapCancel(options.mDecodeHandle));
    TovekBitmapRegionDecoderInternal decoder;
    while ((decoder = nativeNewInstance(PATH, false, options)) != null) {
      nativeClean(decoder.mHandle);
    }
    assertEquals("TkBitmapDecoder: JPEG Scan fail\n", Probe.takeErrors());
    assertEquals(0, options.mDecodeHandle);
  }
}
