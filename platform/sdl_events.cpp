/*
 * Turns SDL events into ShellEvent records, which eventPoll and eventWait hand out one at a time.
 * eventTranslate picks a translator by event type, and each translator writes through an Out into
 * the caller's array. One SDL event can give several records, so fillFrom parks them in g_pending,
 * and both entry points empty that queue before they ask SDL for more. The queue has no lock, so
 * both must be called from the same thread.
 */
#include "platform/sdl_events.h"

#include <SDL.h>

#include <deque>

#include "platform/window.h"

namespace {

// Windows virtual-key codes by SDL keycode, for the keys that are not
// letters or digits.
struct KeyMap {
    SDL_Keycode sdl;
    int vk;
};

// Left and right modifiers share one code, as do Return and keypad Enter, so the receiver cannot
// tell them apart. Keypad digits (96 to 105) stay distinct from the digit row ('0' to '9').
const KeyMap kKeys[] = {
    {SDLK_BACKSPACE, 8},     {SDLK_TAB, 9},           {SDLK_RETURN, 13},      {SDLK_KP_ENTER, 13},
    {SDLK_LSHIFT, 16},       {SDLK_RSHIFT, 16},       {SDLK_LCTRL, 17},       {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},         {SDLK_RALT, 18},         {SDLK_PAUSE, 19},       {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},       {SDLK_SPACE, 32},        {SDLK_PAGEUP, 33},      {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},          {SDLK_HOME, 36},         {SDLK_LEFT, 37},        {SDLK_UP, 38},
    {SDLK_RIGHT, 39},        {SDLK_DOWN, 40},         {SDLK_PRINTSCREEN, 44}, {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},       {SDLK_LGUI, 91},         {SDLK_RGUI, 92},        {SDLK_APPLICATION, 93},
    {SDLK_KP_0, 96},         {SDLK_KP_1, 97},         {SDLK_KP_2, 98},        {SDLK_KP_3, 99},
    {SDLK_KP_4, 100},        {SDLK_KP_5, 101},        {SDLK_KP_6, 102},       {SDLK_KP_7, 103},
    {SDLK_KP_8, 104},        {SDLK_KP_9, 105},        {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, 109},    {SDLK_KP_PERIOD, 110},   {SDLK_KP_DIVIDE, 111},  {SDLK_F1, 112},
    {SDLK_F2, 113},          {SDLK_F3, 114},          {SDLK_F4, 115},         {SDLK_F5, 116},
    {SDLK_F6, 117},          {SDLK_F7, 118},          {SDLK_F8, 119},         {SDLK_F9, 120},
    {SDLK_F10, 121},         {SDLK_F11, 122},         {SDLK_F12, 123},        {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},  {SDLK_SEMICOLON, 186},   {SDLK_EQUALS, 187},     {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},       {SDLK_PERIOD, 190},      {SDLK_SLASH, 191},      {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220},   {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
};

uint32_t modifiersOf(Uint16 mod)
{
    uint32_t m = 0;
    if (mod & KMOD_SHIFT)
        m |= EVMOD_SHIFT;
    if (mod & KMOD_CTRL)
        m |= EVMOD_CTRL;
    if (mod & KMOD_ALT)
        m |= EVMOD_ALT;
    // KMOD_ALT covers both sides, so the left Alt sets both flags (4 | 8 = 12) and the right Alt
    // sets only EVMOD_ALT (4). translateText relies on the difference.
    if (mod & KMOD_LALT)
        m |= EVMOD_LEFT_ALT;
    return m;
}

// Packs picture coordinates with x in the low half and y in the high half: (400, 300) becomes
// 0x012C0190. The casts to 16 bits keep the sign bits of a negative x, possible when the client
// size is not positive, out of y's half.
uint32_t packPosition(int clientW, int clientH, int wx, int wy)
{
    int sx = 0, sy = 0;
    windowMapPoint(clientW, clientH, wx, wy, &sx, &sy);
    return uint32_t(uint16_t(sx)) | (uint32_t(uint16_t(sy)) << 16);
}

// The character a key press makes on its own, as the Windows key translation
// does for keys that SDL's text input leaves out; 0 for none.
uint32_t controlCharacter(int vk, uint32_t modifiers)
{
    switch (vk) {
    case 8:
    case 9:
    case 13:
    case 27:
        return uint32_t(vk);
    default:
        break;
    }
    // Ctrl+A gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26. With Alt held as well there is no
    // control character.
    if ((modifiers & EVMOD_CTRL) && !(modifiers & EVMOD_ALT) && vk >= 'A' && vk <= 'Z')
        return uint32_t(vk - 'A' + 1);
    return 0;
}

// A bounded writer over the caller's array: once max events are stored, further ones are dropped
// silently, so count() never exceeds max.
class Out {
public:
    Out(ShellEvent* out, int max) : m_out(out), m_max(max) {}
    void add(ShellEventKind kind, uint32_t code = 0, uint32_t p1 = 0, uint32_t p2 = 0)
    {
        if (m_count < m_max)
            m_out[m_count++] = ShellEvent{kind, code, p1, p2};
    }
    void message(uint32_t code, uint32_t p1, uint32_t p2) { add(ShellEventKind::message, code, p1, p2); }
    int count() const { return m_count; }

private:
    ShellEvent* m_out;
    int m_max;
    int m_count = 0;
};

void translateKey(const SDL_KeyboardEvent& key, Out& out)
{
    int vk = eventVirtualKey(key.keysym.sym, key.keysym.scancode);
    if (vk == 0)
        return;
    uint32_t modifiers = modifiersOf(key.keysym.mod);
    bool alt = (modifiers & EVMOD_ALT) != 0;
    bool down = key.type == SDL_KEYDOWN;
    // The Alt key itself: held on its press, gone on its release.
    if (vk == 18)
        alt = down;
    // An ordinary press gives 0x00000001, an auto-repeated one 0x40000001 and a release
    // 0xC0000001; Alt adds 0x20000000 to each.
    uint32_t param = KEYF_REPEAT_ONE | (alt ? uint32_t(KEYF_ALT) : 0u);
    if (!down) {
        out.message(GAME_MSG_KEYUP, uint32_t(vk), param | KEYF_PREVIOUS | KEYF_RELEASE);
        return;
    }
    out.message(GAME_MSG_KEYDOWN, uint32_t(vk), param | (key.repeat ? uint32_t(KEYF_PREVIOUS) : 0u));
    // The character follows its key-down message. Printable characters do not come from here but
    // from SDL's text event, through translateText.
    if (uint32_t c = controlCharacter(vk, modifiers); c && !alt)
        out.message(GAME_MSG_CHAR, c, param);
    // Alt+F4 closes the window, as the default handling of the key does.
    if (vk == 115 && alt && !key.repeat)
        out.add(ShellEventKind::close);
}

// SDL text is UTF-8; the game takes 8-bit codes, so code points above 255 go.
void translateText(const char* text, uint32_t modifiers, Out& out)
{
    // Characters typed with Alt held are system characters, not text; AltGr
    // characters are text.
    if (modifiers & EVMOD_LEFT_ALT)
        return;
    // The bytes must be unsigned: where char is signed, bytes from 0x80 up would be negative and
    // pass the test for plain ASCII below.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t cp;
        int extra;
        // The lead byte tells how many continuation bytes follow, each adding six bits. For 0xC3
        // 0xA9, cp starts as 3 and becomes (3 << 6) | 0x29 = 233.
        if (*p < 0x80) {
            cp = *p;
            extra = 0;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07;
            extra = 3;
        } else {
            ++p;  // a stray continuation byte
            continue;
        }
        ++p;
        bool whole = true;
        for (int i = 0; i < extra; ++i) {
            // The byte that breaks a sequence is not consumed, so the outer loop reads it afresh
            // as a lead byte. The terminating zero fails this test too, which keeps a truncated
            // sequence from running past the end.
            if ((*p & 0xC0) != 0x80) {
                whole = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (whole && cp <= 255)
            out.message(GAME_MSG_CHAR, cp, KEYF_REPEAT_ONE);
    }
}

// Mouse buttons travel as key messages under their Windows virtual-key codes, where the middle
// button is 4 because 3 is not a mouse button. Other buttons give 0, which eventTranslate ignores.
int mouseButtonCode(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

void translateWindow(const SDL_WindowEvent& w, Out& out)
{
    switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.add(ShellEventKind::activated);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.add(ShellEventKind::deactivated);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.add(ShellEventKind::minimized);
        break;
    // The record carries no size, so the receiver has to ask for the current one. Several of these
    // may arrive for a single change.
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.add(ShellEventKind::sized);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.add(ShellEventKind::exposed);
        break;
    case SDL_WINDOWEVENT_ENTER:
        out.add(ShellEventKind::cursorEnter);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        out.add(ShellEventKind::cursorLeave);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.add(ShellEventKind::close);
        break;
    default:
        break;
    }
}

std::deque<ShellEvent> g_pending;

// Moves the next SDL event that means something into the pending queue.
bool fillFrom(SDL_Event& event)
{
    // Room for a whole text event, one character per byte.
    ShellEvent translated[SDL_TEXTINPUTEVENT_TEXT_SIZE];
    // Read for each event, so that mouse positions are mapped with the size the window has now.
    int w = 0, h = 0;
    windowClientSize(&w, &h);
    // The modifiers are those SDL holds at this moment. Text and mouse moves use them; key events
    // carry their own.
    int n = eventTranslate(event, modifiersOf(Uint16(SDL_GetModState())), w, h, translated,
                           SDL_TEXTINPUTEVENT_TEXT_SIZE);
    for (int i = 0; i < n; ++i)
        g_pending.push_back(translated[i]);
    // False tells eventPoll that the event was ignored and that it should try the next one.
    return n > 0;
}

bool takePending(ShellEvent* out)
{
    if (g_pending.empty())
        return false;
    *out = g_pending.front();
    g_pending.pop_front();
    return true;
}

}  // namespace

// The layout's keycode wins over the position: on a French layout the key in the Q position gives
// 'A'. With a Cyrillic layout that key matches nothing above, so its scancode gives 'Q'.
int eventVirtualKey(int32_t sdlKeycode, int scancode)
{
    if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z)
        return int(sdlKeycode - SDLK_a) + 'A';
    if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9)
        return int(sdlKeycode - SDLK_0) + '0';
    for (const KeyMap& k : kKeys)
        if (k.sdl == sdlKeycode)
            return k.vk;
    // Layouts whose letters are not Latin: the key's position decides.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return scancode - SDL_SCANCODE_A + 'A';
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return scancode - SDL_SCANCODE_1 + '1';
    // SDL's scancode for 0 comes after the one for 9, while the character '0' comes before '1', so
    // the range above cannot cover it.
    if (scancode == SDL_SCANCODE_0)
        return '0';
    return 0;
}

// The result depends on the arguments alone; neither the queue nor the window is touched.
int eventTranslate(const SDL_Event& event, uint32_t modifiers, int clientW, int clientH,
                   ShellEvent* out, int max)
{
    Out o(out, max);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(event.key, o);
        break;
    case SDL_TEXTINPUT:
        translateText(event.text.text, modifiers, o);
        break;
    case SDL_MOUSEMOTION: {
        uint32_t buttons = 0;
        if (event.motion.state & SDL_BUTTON_LMASK)
            buttons |= MK_LEFT;
        if (event.motion.state & SDL_BUTTON_RMASK)
            buttons |= MK_RIGHT;
        if (event.motion.state & SDL_BUTTON_MMASK)
            buttons |= MK_MIDDLE;
        if (modifiers & EVMOD_SHIFT)
            buttons |= MK_SHIFTKEY;
        if (modifiers & EVMOD_CTRL)
            buttons |= MK_CTRLKEY;
        // Here p1 is the mask of held buttons and modifiers, for example 0x5 for the left button
        // with Shift.
        o.message(GAME_MSG_MOUSEMOVE, buttons,
                  packPosition(clientW, clientH, event.motion.x, event.motion.y));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // A double click is simply a second press.
        int code = mouseButtonCode(event.button.button);
        // For these codes p2 is a packed position, not the KEYF_ bits of a real key, so the
        // receiver must look at the code before reading it.
        if (code)
            o.message(event.type == SDL_MOUSEBUTTONDOWN ? GAME_MSG_KEYDOWN : GAME_MSG_KEYUP,
                      uint32_t(code), packPosition(clientW, clientH, event.button.x, event.button.y));
        break;
    }
    case SDL_WINDOWEVENT:
        translateWindow(event.window, o);
        break;
    case SDL_QUIT:
        o.add(ShellEventKind::close);
        break;
    default:
        break;  // the wheel and everything else reach no window
    }
    return o.count();
}

bool eventPoll(ShellEvent* out)
{
    if (takePending(out))
        return true;
    // Tested after the queue, so records already translated are still delivered.
    if (windowIsHeadless())
        return false;
    // Showing the window is finished, or asked for again, from here, so it depends on regular
    // calls.
    windowCheckShown();
    SDL_Event event;
    // Ignored events are skipped until one yields a record; the rest stay in SDL's queue for later
    // calls.
    while (SDL_PollEvent(&event))
        if (fillFrom(event))
            break;
    return takePending(out);
}

// Returns at once, without sleeping, when a record is pending or the run is headless, so a loop
// around it needs its own pacing in a headless run.
bool eventWait(ShellEvent* out, int timeoutMs)
{
    if (takePending(out))
        return true;
    if (windowIsHeadless())
        return false;
    windowCheckShown();
    // SDL reads the display's queue itself before it sleeps: polling it here
    // first would only read it once more (some six system calls on X11).
    SDL_Event event;
    // Just one event is taken and the wait is not resumed after an ignored one.
    if (SDL_WaitEventTimeout(&event, timeoutMs))
        fillFrom(event);
    return takePending(out);
}
