import static com.tovekware.vexa.TovekBitmapFactory.*;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNull;

import org.junit.Test;

/** An options object that is not as the natives expect gives a failure, and no exception. */
public class MissingFields extends Fixture {
  @Test
  public void areRefusedByName() {
    assertNull(nativeDecodeFile(PATH, new Options()));
    assertLogged("illegal option field mHeight");
    assertEquals(0, CreateDecodeInfoFromFile(PATH, new Options(), 0));
    assertLogged("Illegal option field mDecodeHandle");
    assertEquals(0, GetExifData(PATH, 0, new Options()));
    assertEquals(0, GetImageInfoFromFile(PATH, "not options"));
    assertLogged("Illegal option object");
  }
}
