// The app's real Java host (platform/android/app/src/main/java), compiled at build time against
// a stand-in of the few Android classes it uses (android_stubs), read back with javap: every
// static method the bridge calls (on the host activity and on the plug-in classes) must be
// there as `public static void` with the exact JNI signature, and the native methods the
// library exports must be declared native on the classes their JNI names say. So the Java
// host and the bridge cannot drift apart unseen, although no APK can be built here.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "android_services.h"
#include "app/Globals.h"
#include "bridge_operations.h"
#include "game_fixture.h"

namespace {

struct JavaMethod {
    std::set<std::string> modifiers;  // "public", "static", "native", ...
    std::string returns;
};

// class (dotted) -> "name descriptor" -> method, from `javap -p -s`.
using MethodTable = std::map<std::string, std::map<std::string, JavaMethod>>;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        EXPECT_EQ(::pclose(p), 0) << command;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    return out;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

MethodTable readClasses(const std::vector<std::string>& classes) {
    std::string command = std::string(GRILLVANE_JAVAP) + " -p -s -cp " + ANDROID_HOST_CLASSES_DIR;
    for (const std::string& c : classes) command += " " + c;
    std::istringstream in(run(command + " 2>&1"));
    MethodTable table;
    std::string line, current, pending;
    JavaMethod member;
    while (std::getline(in, line)) {
        const std::string text = trim(line);
        if (text.find(" class ") != std::string::npos && text.back() == '{') {
            std::istringstream words(text);
            for (std::string w; words >> w;)
                if (w == "class") words >> current;
            continue;
        }
        if (text.rfind("descriptor: ", 0) == 0) {
            if (!pending.empty()) table[current][pending + " " + text.substr(12)] = member;
            pending.clear();
            continue;
        }
        pending.clear();
        const auto paren = text.find('(');
        if (paren == std::string::npos || text.back() != ';') continue;  // a field, or no member
        std::vector<std::string> words;
        std::istringstream head(text.substr(0, paren));
        for (std::string w; head >> w;) words.push_back(w);
        if (words.empty()) continue;
        pending = words.back();  // the method's name (a constructor's is the class name)
        member = JavaMethod{};
        if (words.size() >= 2) member.returns = words[words.size() - 2];
        for (std::size_t i = 0; i + 2 < words.size(); ++i) member.modifiers.insert(words[i]);
    }
    return table;
}

std::string dotted(std::string name) {
    for (char& c : name)
        if (c == '/') c = '.';
    return name;
}

// The release build's R8 keep rules (app/proguard-rules.pro): class pattern -> what its block
// keeps ("public static <methods>;", "native <methods>;", "*;").
std::vector<std::pair<std::string, std::string>> readKeepRules() {
    std::ifstream in(GRILLVANE_SOURCE_DIR "/platform/android/app/proguard-rules.pro");
    std::string text;
    for (std::string line; std::getline(in, line);) {
        const auto hash = line.find('#');
        text += (hash == std::string::npos ? line : line.substr(0, hash)) + "\n";
    }
    std::vector<std::pair<std::string, std::string>> rules;
    const std::regex keep(R"(-keep\s+class\s+(\S+)\s*\{([^}]*)\})");
    for (std::sregex_iterator it(text.begin(), text.end(), keep), end; it != end; ++it) rules.emplace_back((*it)[1], (*it)[2]);
    return rules;
}

// Whether a rule keeps `member` ("public static <methods>;" or "native <methods>;") of `cls`.
bool kept(const std::vector<std::pair<std::string, std::string>>& rules, const std::string& cls, const std::string& member) {
    for (const auto& [pattern, members] : rules) {
        const bool matches = pattern == cls || (pattern.ends_with(".**") && cls.rfind(pattern.substr(0, pattern.size() - 2), 0) == 0);
        if (matches && (members.find(member) != std::string::npos || members.find("*;") != std::string::npos)) return true;
    }
    return false;
}

class AndroidHostTable : public gametest::GameTest {};

TEST_F(AndroidHostTable, EveryMethodTheBridgeCallsIsThereWithItsExactSignature) {
    // Every call the bridge can make, as the Android build makes it: the launch (plug-in set-up,
    // texts, interstitial listener), every host operation and every other plug-in call.
    android::InstallAndroidServices();
    rt_->host().setEndpoint(nullptr);  // recorded, and found nowhere
    ASSERT_TRUE(launch());
    for (const auto& op : bridgetest::kHostOperations) op.call();
    for (const auto& op : bridgetest::kServicesOperations) op.call();

    std::set<std::tuple<std::string, std::string, std::string>> calls;  // class, method, signature
    for (const auto& e : hostCalls())
        calls.emplace(dotted(e.value("class", "")), e.value("method", ""), e.value("signature", ""));
    std::set<std::string> classes;
    for (const auto& [cls, method, signature] : calls) classes.insert(cls);
    EXPECT_EQ(classes, (std::set<std::string>{"com.velmora.grillvane.AppActivity", "com.velmora.grillvane.plugins.RatingPrompt",
                                              "com.velmora.grillvane.plugins.GameServices",
                                              "com.velmora.grillvane.plugins.Analytics",
                                              "com.velmora.grillvane.plugins.Interstitials"}));

    const MethodTable table = readClasses({classes.begin(), classes.end()});
    for (const auto& [cls, method, signature] : calls) {
        SCOPED_TRACE(cls + "." + method + signature);
        ASSERT_TRUE(table.count(cls)) << "javap did not read the class";
        const auto& methods = table.at(cls);
        const auto it = methods.find(method + " " + signature);
        ASSERT_NE(it, methods.end()) << "no such method in the Java host";
        EXPECT_TRUE(it->second.modifiers.count("public"));
        EXPECT_TRUE(it->second.modifiers.count("static"));
        EXPECT_EQ(it->second.returns, "void");
    }

    // The release build shrinks and renames the Java side: each of these must be kept by name.
    const auto rules = readKeepRules();
    ASSERT_FALSE(rules.empty()) << "no keep rules read";
    for (const auto& cls : classes) EXPECT_TRUE(kept(rules, cls, "public static <methods>;")) << cls << ": R8 would rename its host methods";
    EXPECT_TRUE(kept(rules, "org.libsdl.app.SDLActivity", "*;")) << "SDL's native side calls its Java side by name";
}

TEST_F(AndroidHostTable, TheLibrarysNativeMethodsAreDeclaredOnTheClassesTheirNamesGive) {
    // The exported names, as the library exports them; each says its class and method.
    const std::string exported = run(std::string(GRILLVANE_NM) + " -D --defined-only " + GRILLVANE_LIBRARY);
    struct Native {
        const char* symbol;
        const char* descriptor;  // from the C parameters after (JNIEnv*, jobject)
    };
    const Native natives[] = {
        {"Java_com_velmora_grillvane_AppActivity_nativeImageDownloaded", "(Z)V"},
        {"Java_com_jni_NativeJNI_NativeJNI_getScaleRatio", "(F)V"},
        {"Java_com_velmora_grillvane_AppActivity_nativeSafeAreaInsets", "(IIII)V"},
        {"Java_com_velmora_grillvane_AppActivity_nativeAudioFocus", "(I)V"},
        {"Java_com_velmora_grillvane_AppActivity_nativeHardwareKeyboard", "(Z)V"},
    };
    std::vector<std::string> classes;
    for (const Native& n : natives) {
        std::string name = std::string(n.symbol).substr(5);  // no '_' in these names: each one is a '.'
        for (char& c : name)
            if (c == '_') c = '.';
        classes.push_back(name.substr(0, name.rfind('.')));
    }
    const MethodTable table = readClasses(classes);
    for (std::size_t i = 0; i < std::size(natives); ++i) {
        const Native& n = natives[i];
        SCOPED_TRACE(n.symbol);
        EXPECT_NE(exported.find(std::string(" T ") + n.symbol + "\n"), std::string::npos) << "not exported by the library";
        const std::string method = std::string(n.symbol).substr(std::string(n.symbol).rfind('_') + 1);
        ASSERT_TRUE(table.count(classes[i]));
        const auto it = table.at(classes[i]).find(method + " " + n.descriptor);
        ASSERT_NE(it, table.at(classes[i]).end()) << "not declared in " << classes[i];
        EXPECT_TRUE(it->second.modifiers.count("native"));
        EXPECT_FALSE(it->second.modifiers.count("static")) << "the C side takes the object, not the class";
    }
    const auto rules = readKeepRules();
    for (const std::string& cls : classes) EXPECT_TRUE(kept(rules, cls, "native <methods>;")) << cls << ": R8 would rename its native methods";
    for (const char* entry : {"JNI_OnLoad", "SDL_main"})
        EXPECT_NE(exported.find(std::string(" T ") + entry + "\n"), std::string::npos) << entry;
}

}  // namespace
