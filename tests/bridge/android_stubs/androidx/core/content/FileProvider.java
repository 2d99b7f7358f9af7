package androidx.core.content;

import android.content.Context;
import android.net.Uri;

import java.io.File;
import java.io.IOException;

import javax.xml.parsers.DocumentBuilderFactory;

import org.w3c.dom.Element;
import org.w3c.dom.Node;
import org.w3c.dom.NodeList;

import standin.Device;

// Hands out a content:// address for a file under one of the roots the app's paths file
// declares (files-path, cache-path), named content://AUTHORITY/NAME/PATH-UNDER-THE-ROOT, and
// refuses any other file, as the library's does.
public class FileProvider {
    public static Uri getUriForFile(Context context, String authority, File file) {
        File xml = Device.filePaths();
        if (xml == null) throw new RuntimeException("Stub! (no paths file given to the stand-in phone)");
        try {
            String target = file.getCanonicalPath();
            NodeList roots = DocumentBuilderFactory.newInstance().newDocumentBuilder().parse(xml).getDocumentElement()
                    .getChildNodes();
            for (int i = 0; i < roots.getLength(); ++i) {
                Node n = roots.item(i);
                if (n.getNodeType() != Node.ELEMENT_NODE) continue;
                Element root = (Element) n;
                File base;
                switch (root.getTagName()) {
                    case "files-path": base = context.getFilesDir(); break;
                    case "cache-path": base = context.getCacheDir(); break;
                    default: throw new IllegalArgumentException("the stand-in knows no " + root.getTagName());
                }
                String folder = new File(base, root.getAttribute("path")).getCanonicalPath();
                if (target.equals(folder) || target.startsWith(folder + File.separator)) {
                    String rest = target.substring(Math.min(target.length(), folder.length() + 1));
                    return Uri.parse("content://" + authority + "/" + root.getAttribute("name") + "/" + rest);
                }
            }
            throw new IllegalArgumentException("Failed to find configured root that contains " + target);
        } catch (IOException | javax.xml.parsers.ParserConfigurationException | org.xml.sax.SAXException e) {
            throw new IllegalArgumentException("cannot read " + xml + ": " + e);
        }
    }
}
