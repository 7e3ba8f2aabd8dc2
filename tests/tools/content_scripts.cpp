// Walks every script the game reads and checks that every sprite, font,
// sound, text and file it names exists.
#include <gtest/gtest.h>

#include "content/registry.h"
#include "foundation/file.h"

#include <set>
#include "content_ini.h"

using namespace content_test;

namespace {
const char* const kMenus[] = {"main", "player", "options", "game", "ingame", "map", "upgrade", "score"};
const char* const kDialogs[] = {"playerexists", "newplayer", "upgrade_no_money", "level_win",
                                "level_loose",  "exit",      "abort",            "upgrade_buy"};
// The values of these keys in a window script are picture paths, checked on disk, not names of
// sections in sprites.ini.
const char* const kSpriteKeys[] = {"ignore", "normal", "active", "press", "leftignore", "leftnormal",
                                   "leftactive", "leftpress", "rightignore", "rightnormal", "rightactive", "rightpress"};

// Swaps whatever follows the last dot: data/fonts/game.tga gives data/fonts/game.fh.
std::string fontMetrics(const std::string& path) { return path.substr(0, path.rfind('.')) + ".fh"; }

// Only a value starting with # is a translation key; other text is taken as it stands. The lookup
// is in lower case because translations() stores its keys that way.
void checkText(const std::map<std::string, std::string>& tr, const std::string& where, const std::string& v) {
    if (!v.empty() && v[0] == '#') { EXPECT_TRUE(tr.count(lower(v))) << where << ": untranslated " << v; }
}

void checkSpriteSection(const Script& sprites, const std::string& where, const std::string& section) {
    const Section* s = sprites.find(section);
    // A failed ASSERT leaves only this helper, which keeps the null pointer from being used below;
    // the calling test goes on to its next section.
    ASSERT_TRUE(s) << where << ": no sprite section " << section;
    EXPECT_TRUE(exists(s->get("name"))) << section << ": missing picture " << s->get("name");
}

// Resolves each reference of a window script where it belongs: pictures, fonts and key frames on
// disk, sounds among the sections of sounds.ini, texts in the translations, and prompts and list
// items among the sections of the same script. An absent key is mostly no error, since few windows
// use them all.
void checkWindowScript(const std::string& file, const Script& sounds, const std::map<std::string, std::string>& tr) {
    Script sc = load(file);
    ASSERT_TRUE(sc.loaded) << file;
    for (const Section& s : sc.sections) {
        std::string where = file + " [" + s.name + "]";
        EXPECT_LE(s.name.size(), 15u) << where << ": window names hold 15 characters";
        for (const char* k : kSpriteKeys) {
            std::string v = s.get(k);
            if (!v.empty()) { EXPECT_TRUE(exists(v)) << where << ": missing picture " << v; }
        }
        std::string font = s.get("font");
        if (!font.empty()) {
            EXPECT_TRUE(exists(font)) << where << ": missing font " << font;
            EXPECT_TRUE(exists(fontMetrics(font))) << where << ": missing metrics of " << font;
        }
        for (const char* k : {"sndNormalActive", "sndActivePress"}) {
            std::string v = s.get(k);
            if (!v.empty()) { EXPECT_TRUE(sounds.find(v)) << where << ": unknown sound " << v; }
        }
        checkText(tr, where, s.get("name"));
        std::string anim = s.get("animkey");
        // animkey names another script, which must hold at least two key frames, the sections 0
        // and 1.
        if (!anim.empty()) {
            Script a = load(anim);
            EXPECT_TRUE(a.loaded && a.find("0") && a.find("1")) << where << ": key frames " << anim;
        }
        std::string prompt = s.get("prompt");
        if (!prompt.empty()) { EXPECT_TRUE(sc.find(prompt)) << where << ": no prompt section " << prompt; }
        // Keys 0 to 9 name further sections of this script. Gaps are allowed, and the keys are
        // checked only in a section that has a type.
        for (int i = 0; i < 10; i++) {
            std::string item = s.get(std::to_string(i));
            if (!item.empty() && !s.get("type").empty()) { EXPECT_TRUE(sc.find(item)) << where << ": no item " << item; }
        }
        if (lower(s.get("type")) == "switchselect") {
            EXPECT_TRUE(sc.find("left")) << where;
            EXPECT_TRUE(sc.find("right")) << where;
        }
    }
}
}  // namespace

TEST(ContentScripts, RegistrySpritesAllExist) {
    Script sprites = load("data/scripts/sprites.ini");
    ASSERT_TRUE(sprites.loaded);
// The registry macro applies CHECK_ONE to each name in its list, and #name turns that name into
// the section to look for. A sprite added to the registry is therefore checked here without a
// change to this test.
#define CHECK_ONE(name) checkSpriteSection(sprites, "registry", #name);
    QUOR_REGISTRY_SPRITES(CHECK_ONE)
#undef CHECK_ONE
    checkSpriteSection(sprites, "registry", "spr_if_bonus_btn_n");
    checkSpriteSection(sprites, "loading", "spr_loading");
    const char* pieces[] = {"helmet", "gloves", "sword", "boots"};
    const char* bonuses[] = {"x2", "blackhole", "quake", "ice", "flash", "power", "random", "bomb"};
    // The names below are assembled in code, so the underscores matter: helmet at level 1 gives
    // spr_if_hero_helmet1_n for the game but spr_upgrade_helmet_1n for the shop.
    for (const char* p : pieces)
        for (int l = 1; l <= 3; l++) {
            for (const char* s : {"_n", "_a"})
                checkSpriteSection(sprites, "hero", std::string("spr_if_hero_") + p + std::to_string(l) + s);
            for (const char* s : {"n", "a", "d", "p"})
                checkSpriteSection(sprites, "shop", std::string("spr_upgrade_") + p + "_" + std::to_string(l) + s);
        }
    // Levels start at 0 here, so each piece needs four pictures, such as spr_upgrade_hero_boots_0
    // to spr_upgrade_hero_boots_3.
    for (const char* p : pieces)
        for (int l = 0; l <= 3; l++)
            checkSpriteSection(sprites, "shop hero", std::string("spr_upgrade_hero_") + p + "_" + std::to_string(l));
    // Bonuses have three states and no p, unlike the pieces above: 8 bonuses x 3 levels x 3 states
    // make 72 sections.
    for (const char* b : bonuses)
        for (int l = 1; l <= 3; l++)
            for (const char* s : {"n", "a", "d"})
                checkSpriteSection(sprites, "shop bonus", std::string("spr_upgrade_") + b + "_" + std::to_string(l) + s);
    for (int i = 1; i <= 4; i++) checkSpriteSection(sprites, "snow", "spr_fx_snowflake" + std::to_string(i));
    // Set and number are joined without a separator: set 1 with number 1 is spr_element11, set 1
    // with number 12 is spr_element112.
    for (int set = 1; set <= 2; set++)
        for (int k = 1; k <= 12; k++)
            checkSpriteSection(sprites, "elements", "spr_element" + std::to_string(set) + std::to_string(k));
    // The sweep over the whole script also reaches sections that none of the lists above name. A
    // picture path may have at most 63 characters.
    for (const Section& s : sprites.sections) {
        EXPECT_TRUE(exists(s.get("name"))) << s.name << ": missing " << s.get("name");
        EXPECT_LT(s.get("name").size(), 64u) << s.name;
    }
}

TEST(ContentScripts, FontsHavePicturesAndMetrics) {
    Script fonts = load("data/scripts/fonts.ini");
    // These are section names in fonts.ini; the name key of each leads to the picture, and the
    // metrics file is derived from that.
    for (const char* f : {"game", "digits", "upgrade"}) {
        std::string name = fonts.get(f, "name");
        ASSERT_FALSE(name.empty()) << f;
        EXPECT_TRUE(exists(name)) << name;
        EXPECT_TRUE(exists(fontMetrics(name))) << name;
    }
}

TEST(ContentScripts, SoundsAndMusicExist) {
    Script sounds = load("data/scripts/sounds.ini");
    ASSERT_TRUE(sounds.loaded);
    const char* effects[] = {"billet_destroy", "item_click", "item_move", "move_wrong", "item_destroy", "item_fall",
                             "bonus_x2", "bonus_double_kill", "bonus_power_of_one", "bonus_lightning", "bonus_ice",
                             "bonus_blackhole", "bonus_random", "bonus_helmet", "bonus_hand", "bonus_sword", "bonus_leg",
                             "bonus_helmet_get", "bonus_hand_get", "bonus_sword_get", "bonus_leg_get",
                             "bonus_helmet_pickup", "bonus_hand_pickup", "bonus_sword_pickup", "obstacle_snow",
                             "obstacle_frozen_item"};
    for (const char* e : effects) { EXPECT_TRUE(sounds.find(e)) << e; }
    // A section with a name key is one sound file. A section without it is an event, whose keys
    // name0 to name7 refer to other sections of the same script.
    int events = 0;
    for (const Section& s : sounds.sections) {
        // Without this skip a main section that has no name key would be counted as an event.
        if (lower(s.name) == "main") continue;
        if (!s.get("name").empty()) {
            EXPECT_TRUE(exists(s.get("name"))) << s.name << ": " << s.get("name");
            continue;
        }
        events++;
        // Variants are numbered from 0 without gaps, as the first absent number ends the list.
        for (int i = 0; i < 8; i++) {
            std::string v = s.get("name" + std::to_string(i));
            if (v.empty()) break;
            EXPECT_TRUE(sounds.find(v)) << s.name << ": variant " << v;
        }
    }
    // Makes sure the variant check above ran on real events and did not pass for want of any.
    EXPECT_GE(events, 2);
    Script music = load("data/scripts/music.ini");
    ASSERT_TRUE(music.find("menu"));
    EXPECT_GE(music.sections.size(), 4u);
    for (const Section& s : music.sections) { EXPECT_TRUE(exists(s.get("name"))) << s.name; }
}

TEST(ContentScripts, MenuAndDialogScriptsResolve) {
    Script sounds = load("data/scripts/sounds.ini");
    auto tr = translations();
    for (const char* m : kMenus) checkWindowScript(std::string("data/scripts/menu/") + m + ".ini", sounds, tr);
    for (const char* d : kDialogs) {
        std::string f = std::string("data/scripts/menu/dialogs/") + d + ".ini";
        checkWindowScript(f, sounds, tr);
        Script sc = load(f);
        // atoi gives 0 for an absent or non-numeric speed, so this one comparison rejects those as
        // well as zero and negative values.
        EXPECT_GT(atoi(sc.get("dialog", "speed").c_str()), 0) << f;
    }
    Script win = load("data/scripts/menu/dialogs/level_win.ini");
    // From here on the sections are required by name. checkWindowScript follows only the
    // references a script makes, so it would not notice that one of these is gone.
    for (const char* n : {"vartotalscore", "varlevelscore", "varelemcol", "varleveltime", "ok"}) { EXPECT_TRUE(win.find(n)) << n; }
    Script player = load("data/scripts/menu/player.ini");
    for (const char* n : {"logo", "imgname", "name", "playerlist", "new", "delete", "ok", "up", "down", "first", "selected"})
        EXPECT_TRUE(player.find(n)) << n;
    Script score = load("data/scripts/menu/score.ini");
    for (const char* n : {"logo", "gametype", "ok", "number", "name", "score"}) { EXPECT_TRUE(score.find(n)) << n; }
    Script options = load("data/scripts/menu/options.ini");
    for (const char* n : {"scrmode", "sound", "varsound", "music", "varmusic", "elements", "ok"}) { EXPECT_TRUE(options.find(n)) << n; }
    Script plist = load("data/scripts/menu/plist.ini");
    for (int k = 1; k <= 10; k++) { EXPECT_TRUE(plist.find("player" + std::to_string(k))); }
    Script points = load("data/scripts/menu/map_points.ini");
    // One point for each of the 45 levels that LevelsResolve requires of both game types.
    for (int k = 1; k <= 45; k++) { EXPECT_TRUE(points.find(std::to_string(k))) << k; }
}

TEST(ContentScripts, GameSettingsAndShopTexts) {
    auto tr = translations();
    Script up = load("data/scripts/game/upgrade.ini");
    EXPECT_GT(atoi(up.get("cash", "money").c_str()), 0);
    // Case does not matter in these names, as Script::find compares in lower case; blackHole also
    // finds a section called blackhole. Each of the 11 wares needs a text for levels 1 to 3, 33 in
    // all.
    for (const char* s : {"x2", "blackHole", "quake", "ice", "flash", "power", "random", "helmet", "gloves", "sword", "boots"})
        for (int l = 1; l <= 3; l++) {
            std::string d = up.get(s, "desc" + std::to_string(l));
            EXPECT_FALSE(d.empty()) << s << l;
            checkText(tr, s, d);
        }
    Script el = load("data/scripts/game/elements.ini");
    EXPECT_GE(el.sections.size(), 8u);
    for (const char* f : {"settings", "interface", "obstacles", "bonuses", "fx"})
        EXPECT_TRUE(load(std::string("data/scripts/game/") + f + ".ini").loaded) << f;
}

TEST(ContentScripts, LevelsResolve) {
    Script sprites = load("data/scripts/sprites.ini");
    Script el = load("data/scripts/game/elements.ini");
    for (const char* type : {"arcade", "puzzle"}) {
        Script lv = load(std::string("data/scripts/game/") + type + ".ini");
        // With exactly 45 sections and each number from 1 to 45 found below, there is no room for
        // a duplicate or a stray section.
        ASSERT_EQ(lv.sections.size(), 45u) << type;
        int adventures = 0;
        for (int n = 1; n <= 45; n++) {
            const Section* s = lv.find(std::to_string(n));
            ASSERT_TRUE(s) << type << n;
            std::string where = std::string(type) + " " + std::to_string(n);
            EXPECT_TRUE(exists(s->get("map"))) << where << ": map " << s->get("map");
            EXPECT_GT(atoi(s->get("time").c_str()), 0) << where;
            // Elements are listed as e1, e2 and so on; the first absent number ends the list.
            for (int k = 1; !s->get("e" + std::to_string(k)).empty(); k++)
                EXPECT_TRUE(el.find(s->get("e" + std::to_string(k)))) << where;
            if (!s->get("back").empty()) checkSpriteSection(sprites, where, s->get("back"));
            // Goals are joined by + and each may carry a part after a colon: a:5+b:3 splits into
            // a:5 and b:3, of which a and b must be elements. A goal without a colon is looked up
            // whole. Only puzzle levels must have goals; an empty value gives no pass through the
            // loop.
            std::string end = s->get("end");
            if (std::string(type) == "puzzle") { EXPECT_FALSE(end.empty()) << where; }
            std::stringstream goals(end);
            std::string g;
            while (std::getline(goals, g, '+')) EXPECT_TRUE(el.find(g.substr(0, g.find(':')))) << where << ": " << g;
            std::string adv = s->get("adventure");
            if (!adv.empty()) {
                adventures++;
                // The adventure value is a file name with its extension. Its map section gives the
                // number of parts, and sections 1 to that number each name a picture.
                Script a = load("data/scripts/game/adventure/" + adv);
                ASSERT_TRUE(a.loaded) << where;
                int parts = atoi(a.get("map", "parts").c_str());
                EXPECT_GT(parts, 0);
                EXPECT_TRUE(exists(a.get("map", "name"))) << where;
                for (int p = 1; p <= parts; p++) { EXPECT_TRUE(exists(a.get(std::to_string(p), "name"))) << where << p; }
            }
        }
        EXPECT_GE(adventures, 6) << type;
    }
    Script comics = load("data/scripts/game/comics.ini");
    for (const char* sec : {"1", "13", "25", "37", "final"}) {
        ASSERT_TRUE(comics.find(sec)) << sec;
        // Pages are numbered from 1, each value being a sprite section, and the loop stops at the
        // first number not found.
        for (int p = 1; !comics.get(sec, std::to_string(p)).empty(); p++)
            checkSpriteSection(sprites, "comics", comics.get(sec, std::to_string(p)));
    }
}

// Packed maps unpack, through the game's own file reader, into exactly the
// hand-written maps they were made from.
TEST(ContentScripts, PackedMapsUnpackToTheirSources) {
    int packed = 0;
    for (const char* type : {"arcade", "puzzle"}) {
        Script lv = load(std::string("data/scripts/game/") + type + ".ini");
        for (const Section& s : lv.sections) {
            std::string map = s.get("map");
            // A map name ending in z marks a packed map; others have no separate source to compare
            // with.
            if (map.empty() || map.back() != 'z') continue;
            packed++;
            uint8_t* data = nullptr;
            int32_t size = fileReadAll((root() + "/" + map).c_str(), &data);
            // Must come before the comparison, which would otherwise build a string from a null
            // pointer or turn a negative size into a huge one.
            ASSERT_GT(size, 0) << map;
            char src[128];
            // The number is padded to two digits: section 7 of arcade is compared with
            // levels/arcade/07.txt.
            std::snprintf(src, sizeof src, "%s/data/scripts/game/levels/%s/%02d.txt", root().c_str(), type,
                          atoi(s.name.c_str()));
            std::ifstream f(src, std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size_t(size)), ss.str()) << map;
            // fileReadAll hands the buffer over to its caller, to be freed with delete[].
            delete[] data;
        }
    }
    // Without a floor the test would pass even if no map were packed at all.
    EXPECT_GE(packed, 10);
}

// Fonts cover the printable codes of Windows-1252 that DejaVu draws, and the
// button font holds its four state rows.
TEST(ContentScripts, FontsCoverTheCodePageAndButtonStates) {
    for (const char* font : {"data/fonts/button.tga", "data/fonts/text.tga", "data/fonts/list.tga", "data/fonts/game.tga",
                             "data/fonts/digits.tga", "data/fonts/upgrade.tga", "data/fonts/small.tga", "data/fonts/title.tga"}) {
        std::ifstream fh(root() + "/" + fontMetrics(font), std::ios::binary);
        int unused = 0, lineHeight = 0, count = 0;
        // The metrics are plain numbers: three for the head, then six for each glyph. An
        // unreadable file leaves lineHeight at 0, and the ASSERT below stops there, before it is
        // used as a divisor.
        fh >> unused >> lineHeight >> count;
        ASSERT_GT(lineHeight, 0) << font;
        EXPECT_GE(count, 200) << font;
        std::set<int> codes;
        for (int i = 0; i < count; i++) {
            // The order of reading is the file format; one number too many or too few would shift
            // every glyph after it.
            int code, x, y, offset, width, extra;
            fh >> code >> x >> y >> offset >> width >> extra;
            codes.insert(code);
            EXPECT_GE(offset, -7);
            EXPECT_LE(offset, 7);
            EXPECT_GE(extra, -7);
            EXPECT_LE(extra, 7);
            EXPECT_GT(width, 0);
        }
        // Codes are kept as int because a plain char may be signed, and 0x80 and above would then
        // become negative and never match.
        for (int c : {int('A'), int('z'), int('0'), int('9'), int('!'), int('?'), 0x80 /* euro */, 0xE9 /* e acute */, 0xFC, 0xDF})
            EXPECT_TRUE(codes.count(c)) << font << ": no glyph " << c;
        std::ifstream img(root() + "/" + font, std::ios::binary);
        unsigned char h[18];
        img.read(reinterpret_cast<char*>(h), 18);
        // The TGA height is stored low byte first: bytes 0x80 and 0x01 give 128 + 256 = 384.
        int height = h[14] | (h[15] << 8);
        // The picture must hold whole rows: with a line height of 24, a height of 96 is 4 rows,
        // while 100 would leave 4 pixels over.
        EXPECT_EQ(height % lineHeight, 0) << font;
        if (std::string(font) == "data/fonts/button.tga") {
            EXPECT_EQ(height / lineHeight, 4);
        }
    }
}
