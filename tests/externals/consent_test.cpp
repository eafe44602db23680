// Consent to run external code: asked of the project whose script runs,
// kept as records a script cannot make, and honoured only while they
// verify; in the test world and through the player itself.
#include "externals/consent.h"
#include "externals/externalservices.h"
#include "externals/xmodules.h"
#include "files/dialogs.h"
#include "foundation/md5.h"
#include "platform/cfprefs.h"
#include "tests/card/cardworld.h"
#include "tests/externals/bundlefolder.h"
#include "tests/support/configfolder.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace {

using cardtest::CardWorld;
namespace fs = std::filesystem;
namespace pb = projectbuilder;

constexpr OSType xfcntype = FOUR_CHAR_CODE("XFcn");

std::vector<UInt8> externalbytes() {
    std::ifstream in(VELMORA_TESTEXTERNAL, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A bundle folder holding the tests' external as its executable.
fs::path makebundle(const fs::path& folder, const std::string& name) {
    return bundlefolder::make(folder / name, "XFcn", "evil", VELMORA_TESTEXTERNAL);
}

void pstr(const std::string& s, StringPtr out) {
    out[0] = UInt8(s.size());
    std::memcpy(out + 1, s.data(), s.size());
}

class Consent : public CardWorld {
public:
    void SetUp() override {
        CardWorld::SetUp();
        setexternalconsent(xconsent::ask);
        alertlog::answer(1);
        addhandler("One", "on probe\r  global r\r  put empty into r\r  put xtest(\"a\") into r\rend probe\r"
                          "on forge p\r  open file p\r  write \"forged\" to file p\r  close file p\rend forge\r"
                          "on peek p\r  global r\r  open file p\r  read from file p until eof\r"
                          "  put it into r\r  close file p\rend peek\r");
    }
    void TearDown() override {
        CardWorld::TearDown();
        killcondemnedaways();
        alertlog::answer(1);
        setexternalconsent(xconsent::ask);
    }
    // Writes the projects, gives Tour the resources and opens it.
    void openwith(const std::vector<std::pair<OSType, std::string>>& resources,
                  const std::vector<UInt8>& code = externalbytes()) {
        write();
        addresources(resources, code);
        ASSERT_EQ(open(tourpath()), 0);
    }
    void addresources(const std::vector<std::pair<OSType, std::string>>& resources, const std::vector<UInt8>& code) {
        starfile* sf = pb::openproject(tourpath());
        ASSERT_TRUE(sf);
        for (const auto& [type, name] : resources) {
            Handle data;
            ASSERT_EQ(PtrToHand(code.data(), &data, Size(code.size())), noErr);
            Str255 pname;
            pstr(name, pname);
            EXPECT_GE(addres(type, pname, data, sf), 100u) << name;
            DisposeHandle(data);
        }
        ASSERT_EQ(closevir(sf), noErr);
    }
    // Closes everything and opens Tour again: the answer of this run is forgotten.
    void reopen() {
        releaseall();
        ASSERT_EQ(open(tourpath()), 0);
    }
    // Whether the project's external ran for a call of it.
    bool ran() {
        (void)run("probe");
        return global("r") == "01:a";
    }
    std::string recordkey() const { return "externals " + mainglobals.curwind.proj->path; }
    testsupport::ConfigFolder config;
};

TEST_F(Consent, TheDefaultButtonRunsNothingAndRunIsKept) {
    openwith({{xfcntype, "xtest"}});
    alertlog::answer(1);  // the default button: "Don't Run"
    EXPECT_FALSE(ran());
    EXPECT_EQ(xlistof(mainglobals.curwind.proj)->entries[0].code, nullptr);
    reopen();
    alertlog::answer(2);  // "Run"
    EXPECT_TRUE(ran());
    // Kept: the next run asks nothing (a question would be answered "Don't Run").
    reopen();
    alertlog::answer(1);
    EXPECT_TRUE(ran());
    const auto kept = prefs::get(kVelmoraPreferencesDomain, recordkey());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bytes.rfind("allow ", 0), 0u);
    EXPECT_EQ(kept->bytes.size(), 6u + 64u);
}

// The answer speaks for the path, and each resource's type, name and code:
// any of them changed, the user is asked again.
TEST_F(Consent, TheAnswerSpeaksForEverythingThatDecidesWhatRuns) {
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"another resource", [this] { addresources({{xfcntype, "more"}}, externalbytes()); }},
        {"other code",
         [this] {
             auto code = externalbytes();
             code.push_back(0);
             Str255 name;
             pstr("xtest", name);
             starfile* sf = pb::openproject(tourpath());
             ASSERT_TRUE(sf);
             EXPECT_EQ(delres(xfcntype, name, sf), noErr);
             ASSERT_EQ(closevir(sf), noErr);
             addresources({{xfcntype, "xtest"}}, code);
         }},
        {"another name",
         [this] {
             Str255 name;
             pstr("xtest", name);
             starfile* sf = pb::openproject(tourpath());
             ASSERT_TRUE(sf);
             EXPECT_EQ(delres(xfcntype, name, sf), noErr);
             ASSERT_EQ(closevir(sf), noErr);
             addresources({{xfcntype, "XTest"}}, externalbytes());  // found alike, named otherwise
         }},
        {"another type", [this] {
             Str255 name;
             pstr("xtest", name);
             starfile* sf = pb::openproject(tourpath());
             ASSERT_TRUE(sf);
             EXPECT_EQ(delres(xfcntype, name, sf), noErr);
             ASSERT_EQ(closevir(sf), noErr);
             addresources({{FOUR_CHAR_CODE("XCmd"), "xtest"}, {xfcntype, "xtest"}}, externalbytes());
         }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openwith({{xfcntype, "xtest"}});
        alertlog::answer(2);
        ASSERT_TRUE(ran());
        releaseall();
        c.change();
        ASSERT_EQ(open(tourpath()), 0);
        alertlog::answer(1);
        (void)ran();
        EXPECT_EQ(xlistof(mainglobals.curwind.proj)->consent, -1) << "asked again, and refused";
        releaseall();
        fs::remove(tourpath());
        fs::remove(otherpath());
    }
}

// A record a script (or anyone without the key) could write is no answer.
TEST_F(Consent, ARecordThatDoesNotVerifyIsNoAnswer) {
    openwith({{xfcntype, "xtest"}});
    const std::string key = recordkey();
    const auto code = externalbytes();
    const std::string forged[] = {
        "allow " + md5hex(code),         // the digest of the code alone
        "allow " + std::string(64, '0'),
        "allow",
        "refuse " + std::string(64, '0'),
    };
    for (const std::string& value : forged) {
        SCOPED_TRACE(value);
        prefs::Value v;
        v.kind = prefs::Value::string;
        v.bytes = value;
        prefs::set(kVelmoraPreferencesDomain, key, v);
        reopen();
        alertlog::answer(1);
        EXPECT_FALSE(ran());
        EXPECT_EQ(xlistof(mainglobals.curwind.proj)->consent, -1);
    }
    // A true record under another key: the key file replaced.
    reopen();
    alertlog::answer(2);
    ASSERT_TRUE(ran());
    const std::string path = consentkeypath();
    fs::remove(path);
    ASSERT_TRUE(consentkey());  // a new key
    reopen();
    alertlog::answer(1);
    EXPECT_FALSE(ran());
}

TEST_F(Consent, TheKeyIsTheUsersAlone) {
    const auto key = consentkey();
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 32u);
    EXPECT_EQ(consentkey(), key);
    struct stat st;
    ASSERT_EQ(::stat(consentkeypath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(consentkeypath(), (config.path() / "velmora" / "externals-key").string());
    // Readable by others: no key at all (the file is left as it is), and no
    // answer is kept.
    ::chmod(consentkeypath().c_str(), 0644);
    EXPECT_FALSE(consentkey());
    EXPECT_EQ(testsupport::readfile(consentkeypath()), std::vector<unsigned char>(key->begin(), key->end()));
    openwith({{xfcntype, "xtest"}});
    alertlog::answer(2);
    EXPECT_TRUE(ran());
    reopen();
    alertlog::answer(1);
    EXPECT_FALSE(ran());
}

// A folder where the key or the preferences belong (an export of a script
// could make one before the export's path was checked) stands in their way:
// an empty one is removed, and a "Run" is kept again; one holding something
// is left, named on standard error, and the user is asked again each run.
TEST_F(Consent, AFolderInThePlaceOfTheKeyOrThePreferences) {
    const struct {
        const char* what;
        fs::path place;
        bool holdssomething;
        bool kept;
    } cases[] = {
        {"an empty folder as the key", "externals-key", false, true},
        {"an empty folder as the preferences", "org.velmora.player.prefs", false, true},
        {"a folder holding a file as the key", "externals-key", true, false},
        {"a folder holding a file as the preferences", "org.velmora.player.prefs", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ConfigFolder fresh;
        const fs::path place = fresh.path() / "velmora" / c.place;
        fs::create_directories(place);
        if (c.holdssomething) testsupport::writefile(place / "x", {'x'});
        testing::internal::CaptureStderr();
        openwith({{xfcntype, "xtest"}});
        alertlog::answer(2);
        EXPECT_TRUE(ran());
        const std::string told = testing::internal::GetCapturedStderr();
        prefs::resetfortesting();  // the next run reads the preferences again
        reopen();
        alertlog::answer(1);
        EXPECT_EQ(ran(), c.kept);
        EXPECT_EQ(fs::is_directory(place), c.holdssomething);
        EXPECT_EQ(told.find(place.string()) != std::string::npos, c.holdssomething) << told;
        releaseall();
        fs::remove(tourpath());
        fs::remove(otherpath());
    }
}

// The file commands of scripts reach neither the records nor their key.
TEST_F(Consent, ScriptsCannotReachTheRecordsOrTheKey) {
    openwith({{xfcntype, "xtest"}});
    alertlog::answer(2);
    ASSERT_TRUE(ran());
    const fs::path prefsfile = prefs::fileof(kVelmoraPreferencesDomain);
    const auto before = testsupport::readfile(prefsfile);
    ASSERT_FALSE(before.empty());
    (void)run("forge \"" + prefsfile.string() + "\"");
    EXPECT_EQ(testsupport::readfile(prefsfile), before);
    (void)run("forge \"" + (config.path() / "velmora" / "new.prefs").string() + "\"");
    EXPECT_FALSE(fs::exists(config.path() / "velmora" / "new.prefs"));
    (void)run("peek \"" + consentkeypath() + "\"");
    EXPECT_NE(global("r").size(), 32u);
}

// "load external": the bundle is asked for, named, for the project whose
// script runs the statement, not for the current window's project.
TEST_F(Consent, ABundleIsAskedForTheProjectWhoseScriptLoadsIt) {
    const fs::path bundle = makebundle(dir.path(), "Evil.bundle");
    addhandler("One", "on attack b\r  go to card \"Far\" of project \"" + otherpath().string() +
                          "\"\r  load external b\rend attack\r"
                          "on loadhere b\r  load external b\rend loadhere\r");
    write();
    // Other is allowed: its external resources run.
    {
        starfile* sf = pb::openproject(otherpath());
        ASSERT_TRUE(sf);
        alertlog::answer(2);
        EXPECT_TRUE(externalsallowed(sf));
        ASSERT_EQ(closevir(sf), noErr);
    }
    // Tour's script goes to Other and loads the bundle there: the script
    // that runs is Tour's, and Tour, no longer open, has nothing to load it
    // into. Nothing loads anywhere.
    ASSERT_EQ(open(tourpath()), 0);
    alertlog::answer(1);
    EXPECT_EQ(run("attack \"" + bundle.string() + "\""), errrestrictedcommand);
    for (starfile* p = mainglobals.projlist; p; p = p->next)
        if (xlist* l = xlistof(p)) {
            EXPECT_TRUE(l->bundles.empty()) << p->path;
        }
    // Tour loading it itself is asked for; allowed, it loads into Tour, and
    // the answer is kept for that bundle.
    releaseall();
    ASSERT_EQ(open(tourpath()), 0);
    alertlog::answer(2);
    EXPECT_EQ(run("loadhere \"" + bundle.string() + "\""), noErr);
    ASSERT_TRUE(xlistof(mainglobals.curwind.proj));
    EXPECT_EQ(xlistof(mainglobals.curwind.proj)->bundles.size(), 1u);
    releaseall();
    ASSERT_EQ(open(tourpath()), 0);
    alertlog::answer(1);
    EXPECT_EQ(run("loadhere \"" + bundle.string() + "\""), noErr) << "kept";
    // Other code in the same place is asked for again.
    releaseall();
    std::ofstream(bundle / "Contents" / "Linux" / "evil", std::ios::app) << '\0';
    ASSERT_EQ(open(tourpath()), 0);
    alertlog::answer(1);
    EXPECT_EQ(run("loadhere \"" + bundle.string() + "\""), errrestrictedcommand);
}

// The same through the player, headless: a project the user never allowed
// goes to one the user allowed and loads a bundle whose code marks a file
// when it is loaded.
class ConsentInThePlayer : public ::testing::Test {
protected:
    void SetUp() override {
        prepareglobals(0, nullptr);
        pb::project a;
        pb::window w;
        w.id = 100;
        w.name = "A";
        w.backs = {{200, "", "", {}}};
        w.cards = {{300, "", "", 0, {}, {}}};
        a.windows = {w};
        const auto code = externalbytes();
        a.resources = {{100, "xtest", xfcntype, std::string(code.begin(), code.end())}};
        ASSERT_EQ(pb::write(dir / "A.vl45", a), noErr);
        pb::project b;
        w.name = "B";
        w.cards = {{300, "",
                    "on attack\r  go to project \"" + (dir / "A.vl45").string() + "\"\r  load external \"" +
                        bundle.string() + "\"\rend attack\ron loadhere\r  load external \"" + bundle.string() +
                        "\"\rend loadhere\r",
                    0, {}, {}}};
        b.windows = {w};
        ASSERT_EQ(pb::write(dir / "B.vl45", b), noErr);
        // The user allowed A's code.
        setexternalconsent(xconsent::ask);
        starfile* sf = pb::openproject(dir / "A.vl45");
        ASSERT_TRUE(sf);
        alertlog::answer(2);
        EXPECT_TRUE(externalsallowed(sf));
        alertlog::answer(1);
        ASSERT_EQ(closevir(sf), noErr);
        releaseglobals();
    }
    // Runs B's attack headless: whether the bundle's code was loaded.
    bool loaded(const char* externals, const char* statement = "attack") {
        fs::remove(dir / "mark");
        const fs::path player = testsupport::binarydir() / "app" / "velmoraplayer";
        std::string env = "XDG_CONFIG_HOME='" + config.path().string() + "' VELMORA_TEST_LOADMARK='" +
                          (dir / "mark").string() + "' ASAN_OPTIONS=detect_leaks=0 ";
        env += externals ? std::string("VELMORA_EXTERNALS=") + externals + " " : "env -u VELMORA_EXTERNALS ";
        const std::string out = testsupport::runcommand("cd '" + dir.path().string() + "' && " + env + "'" +
                                                        player.string() + "' --headless --quit B.vl45 " + statement + " 2>&1");
        lastoutput = out;
        return fs::exists(dir / "mark");
    }
    std::string lastoutput;  // what the last run wrote
    testsupport::ConfigFolder config;
    testsupport::TempDir dir;
    fs::path bundle = makebundle(dir.path(), "Evil.bundle");
};

TEST_F(ConsentInThePlayer, TheBundleAsksForTheProjectWhoseScriptLoadsIt) {
    // B goes to A, which the user allowed, and loads the bundle there.
    for (const char* externals : {static_cast<const char*>(nullptr), "refuse", "allow"})
        EXPECT_FALSE(loaded(externals)) << (externals ? externals : "asked") << ": " << lastoutput;
    // B loading it itself: only when the user allows it (headless, the
    // question answers "Don't Run").
    EXPECT_FALSE(loaded(nullptr, "loadhere")) << lastoutput;
    EXPECT_FALSE(loaded("refuse", "loadhere")) << lastoutput;
    EXPECT_TRUE(loaded("allow", "loadhere")) << lastoutput;
}

} // namespace
