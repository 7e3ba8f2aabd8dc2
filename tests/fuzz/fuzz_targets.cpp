#include "fuzz_targets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/file.h"
#include "foundation/ini.h"
#include "game/level.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "platform/audio_device.h"
#include "platform/message_box.h"
#include "platform/render_device.h"
#include "platform/window.h"
#include "sound/sound.h"
#include "sound/sound_file.h"
#include "ui/text.h"
#include "ui/wnd.h"

namespace {

// A new file each time: a file truncated and written again is pushed to the
// disk at its close by some file systems, which would make every run wait.
void put(const char* name, const uint8_t* data, size_t size)
{
    std::remove(name);
    FILE* f = std::fopen(name, "wb");
    if (!f)
        return;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// A fixed text beside the input (a script that names the fuzzed file).
void putText(const char* name, const char* text)
{
    put(name, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

// The input as a file the INI readers open afresh: none of an earlier
// input's content stays cached.
void putIni(const char* name, const uint8_t* data, size_t size)
{
    put(name, data, size);
    iniCloseAll();
}

// A section name taken from the input, so that writes meet what it holds.
std::string nameFrom(const uint8_t* data, size_t size, size_t at, size_t length)
{
    std::string out;
    for (size_t i = at; i < size && out.size() < length; ++i)
        if (data[i] >= 0x20 && data[i] < 0x7F && data[i] != ']' && data[i] != '=')
            out += char(data[i]);
    return out.empty() ? "s" : out;
}

void fuzzIniRead(const uint8_t* data, size_t size)
{
    putIni("fuzz.ini", data, size);
    char sections[4096];
    iniGetSections("fuzz.ini", sections, sizeof sections);
    CIniSectionList list;
    list.load("fuzz.ini");
    // The first and the last sections: the ends of every walk.
    for (int i : {0, list.count - 1}) {
        if (i < 0 || i >= list.count)
            continue;
        iniGetInt("fuzz.ini", list.name(i), "x");
        iniGetFloat("fuzz.ini", list.name(i), "speed");
        iniGetText("fuzz.ini", list.name(i), "name");
    }
    iniTranslate("fuzz.ini", "#text");
    iniCheckScript("fuzz.ini");
}

// Whatever the file held, a key written into an 8-bit file reads back.
void fuzzIniWrite(const uint8_t* data, size_t size)
{
    putIni("fuzz.ini", data, size);
    bool wide = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
    std::string section = nameFrom(data, size, 1, 12);
    iniBeginWrite("fuzz.ini");
    iniSetInt("fuzz.ini", section.c_str(), "fuzzkey", 12345);
    iniSetString("fuzz.ini", "other", "k", nameFrom(data, size, 5, 40).c_str());
    iniDeleteSection("fuzz.ini", nameFrom(data, size, 3, 6).c_str());
    iniSetInt("fuzz.ini", section.c_str(), "fuzzkey", 777);
    iniEndWrite("fuzz.ini");
    if (!wide && iniGetInt("fuzz.ini", section.c_str(), "fuzzkey") != 777)
        __builtin_trap();
    iniCloseAll();
    if (!wide && iniGetInt("fuzz.ini", section.c_str(), "fuzzkey") != 777)
        __builtin_trap();
}

void fuzzPacked(const uint8_t* data, size_t size)
{
    uint8_t* out = nullptr;
    int32_t n = fileUnpack(data, int32_t(std::min<size_t>(size, INT32_MAX)), &out);
    if (n > 0 && !out)
        __builtin_trap();
    delete[] out;
    put("fuzz.mapz", data, size);
    n = fileReadAll("fuzz.mapz", &out);
    delete[] out;
}

void fuzzMap(const uint8_t* data, size_t size)
{
    put("fuzz.map", data, size);
    putText("level.ini", "[1]\r\nmap=fuzz.map\r\n");
    iniCloseAll();
    QuorLevel level("level.ini", 1);
    for (uint16_t r = 0; r < 20; ++r)
        for (uint16_t c = 0; c < 20; ++c)
            level.cellAt(c, r);
    uint16_t column, row;
    level.hitTest(100, 100, &column, &row);
}

// A picture read and converted into a small texture of each kind of texel.
void convert(cFileImage& image)
{
    static uint8_t texels[32 * 32 * 4];
    // A wide format and a narrow one, at an edge of the picture.
    ImageTarget wide{texels, 0, 0, 32, 32, 4, 128, &GR_FMT_A8R8G8B8};
    image.copyColourTo(0, 0, 32, 32, wide);
    image.copyAlphaTo(-3, 5, 40, 40, wide);
    ImageTarget narrow{texels, 4, 4, 32, 32, 2, 64, &GR_FMT_A4R4G4B4};
    image.copyColourTo(image.width - 8, image.height - 8, 16, 16, narrow);
    image.copyOwnAlpha(0, 0, 32, 32, narrow);
}

// The picture reader takes a buffer of its own (it frees it).
template <class Image>
void fuzzPicture(const uint8_t* data, size_t size)
{
    Image image;
    uint8_t* copy = new uint8_t[size ? size : 1];
    std::memcpy(copy, data, size);
    image.loadMemory(copy, int32_t(size));
    convert(image);
}

// A 4 x 4 picture stands for the font's page; the metrics are the input.
void fuzzFont(const uint8_t* data, size_t size)
{
    static const uint8_t page[18 + 64] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 8};
    put("fuzz.tga", page, sizeof page);
    put("fuzz.fh", data, size);
    CGraphFont* font = fontGet("fuzz.tga");
    if (!font)
        return;
    fontLineHeight(font);
    fontTextWidth(font, "Quor 0123 \xE0\xFF");
    wchar16 wide[] = {'A', 0x0430, 0xFFFF, 0};
    fontTextWidthW(font, wide);
    sprRelease(font);
}

// The input written as the file `name`, then opened by the reader of its kind.
template <class Reader>
void readSound(const char* name, const uint8_t* data, size_t size)
{
    put(name, data, size);
    Reader reader;
    if (reader.open(name) != 0)
        return;
    // A first fill, a looping one past the end, and a read after the rewind.
    static uint8_t buffer[4096];
    reader.read(buffer, sizeof buffer, false);
    if (reader.size <= sizeof buffer)
        reader.read(buffer, sizeof buffer, true);
    reader.rewind();
    reader.read(buffer, 100, false);
}

void fuzzWav(const uint8_t* data, size_t size)
{
    readSound<CFileWAV>("fuzz.wav", data, size);
}

void fuzzOgg(const uint8_t* data, size_t size)
{
    readSound<CFileOGG>("fuzz.ogg", data, size);
}

// A menu script built into a window, which then runs, draws and takes keys.
void fuzzMenu(const uint8_t* data, size_t size)
{
    putIni("fuzz.ini", data, size);
    UIWnd root;
    root.loadChildren("fuzz.ini");
    for (int i = 0; i < 4; ++i)
        root.update(25);
    root.keyDown(13, 0);
    root.keyUp(13, 0);
    root.mouseMove(0, wndPackPos(400, 300));
    platformMessageBoxClear();
}

void fuzzKeyFrames(const uint8_t* data, size_t size)
{
    put("fuzz.ini", data, size);
    putText("anim.ini", "[w]\r\nanimkey=fuzz.ini\r\n");
    iniCloseAll();
    UIAnimWnd w;
    w.load("anim.ini", "w");
    for (int dt : {25, 1000, 123456, 25, 0x7FFFFFF})
        w.update(dt);
}

}  // namespace

const FuzzTarget g_fuzzTargets[] = {
    {"ini_read", ".ini", fuzzIniRead},
    {"ini_write", ".ini", fuzzIniWrite},
    {"packed", ".mapz", fuzzPacked},
    {"map", ".mapz", fuzzMap},
    {"tga", ".tga", fuzzPicture<cTGAImage>},
    {"jpeg", ".jpg", fuzzPicture<cJPGImage>},
    {"font", ".fh", fuzzFont},
    {"wav", ".wav", fuzzWav},
    {"ogg", ".ogg", fuzzOgg},
    {"menu", "menu/.ini", fuzzMenu},
    {"keyframes", "anim/.ini", fuzzKeyFrames},
};
const int g_fuzzTargetCount = int(sizeof g_fuzzTargets / sizeof g_fuzzTargets[0]);

const FuzzTarget* fuzzTarget(const char* name)
{
    for (const FuzzTarget& t : g_fuzzTargets)
        if (std::strcmp(t.name, name) == 0)
            return &t;
    return nullptr;
}

void fuzzSetUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    windowSetHeadless(true);
    // Sounds are opened and checked, never played.
    static std::unique_ptr<AudioDevice> silent = audioOpenNull();
    sndInit(silent.get(), false);
}
