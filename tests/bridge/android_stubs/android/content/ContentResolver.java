package android.content;

import android.net.Uri;

import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.OutputStream;

import standin.Device;

// The media store of the stand-in phone: rows are numbered, each write is counted, and every
// step can fail as standin.Device says.
public abstract class ContentResolver {
    private static int nextRow = 1;

    public final Uri insert(Uri url, ContentValues values) {
        Device.failUncheckedAt("insert");
        if (Device.answersNothing("insert")) {
            Device.record("insert: nothing");
            return null;
        }
        Uri row = Uri.parse(url + "/" + nextRow++);
        Device.record("insert " + row + " " + values);
        if (Integer.valueOf(1).equals(values.get("is_pending"))) Device.changePendingRows(1);
        return row;
    }

    public final OutputStream openOutputStream(Uri uri) throws FileNotFoundException {
        try {
            Device.failAt("openOutputStream");
        } catch (FileNotFoundException e) {
            throw e;
        } catch (IOException e) {
            throw new AssertionError("openOutputStream throws FileNotFoundException only, not " + e);
        }
        if (Device.answersNothing("openOutputStream")) return null;
        return new OutputStream() {
            private long size;

            @Override
            public void write(int b) throws IOException {
                write(new byte[] {(byte) b}, 0, 1);
            }

            @Override
            public void write(byte[] b, int off, int len) throws IOException {
                Device.failAt("write");
                size += len;
            }

            @Override
            public void close() {
                Device.record("written " + uri + " " + size + " bytes");
            }
        };
    }

    public final int update(Uri uri, ContentValues values, String where, String[] selectionArgs) {
        Device.failUncheckedAt("update");
        Device.record("update " + uri + " " + values);
        if (Device.answersNothing("update")) return 0;
        if (Integer.valueOf(0).equals(values.get("is_pending"))) Device.changePendingRows(-1);
        return 1;
    }

    public final int delete(Uri url, String where, String[] selectionArgs) {
        Device.failUncheckedAt("delete");
        Device.record("delete " + url);
        Device.changePendingRows(-1);
        return 1;
    }
}
