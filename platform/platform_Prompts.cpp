// Which prompt service answers, and the recording test responder.
#include "platform/Prompts.h"

#include <algorithm>

namespace platform
{

// Routes each prompt to one current service: the responder in sResponder when set, otherwise the
// GTK one. A TestPromptResponder installs itself for its lifetime, records each request, and
// answers through its optional callbacks or with a default. TextFitsPrompt holds the rules for
// entered text, and Type uses it to imitate typing one character at a time.
PromptService& GtkPrompts(); // platform_PromptsGtk.cpp

namespace
{
PromptService* sResponder = nullptr;

// The code points of UTF-8 text; a malformed byte stands for itself, so it can never pass as another character.
std::vector<char32_t> CodePoints(const std::string& text)
{
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();)
  {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The number of continuation bytes the lead byte calls for; -1 marks a continuation byte with
    // no lead before it.
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    bool ok = extra >= 0 && i + size_t(extra) < text.size();
    // The mask keeps the lead's payload bits. For C3 A9, extra is 1, the lead gives 3, and the
    // loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t c = extra <= 0 ? lead : char32_t(lead & (0x3F >> extra));
    for (int k = 1; ok && k <= extra; k++)
    {
      const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!ok)
    {
      out.push_back(0xDC00 + lead); // a lone byte: a code point no well-formed text decodes to
      // Moves on by one byte only, so the bytes after a broken lead are decoded afresh.
      i++;
      continue;
    }
    out.push_back(c);
    i += size_t(extra) + 1;
  }
  return out;
}
} // namespace

bool TextFitsPrompt(const TextPrompt& prompt, const std::string& text)
{
  const std::vector<char32_t> chars = CodePoints(text);
  // The limit counts code points, not bytes; zero or less means no limit.
  if (prompt.maxLength > 0 && chars.size() > size_t(prompt.maxLength)) return false;
  if (!prompt.allowed) return true;
  const std::vector<char32_t> allowed = CodePoints(*prompt.allowed);
  for (char32_t c : chars)
    if (std::find(allowed.begin(), allowed.end(), c) == allowed.end()) return false;
  return true;
}

PromptService& Prompts()
{
  return sResponder ? *sResponder : GtkPrompts();
}

void SetPromptResponder(PromptService* responder)
{
  sResponder = responder;
}

// The earlier responder is saved before sResponder is overwritten, which lets responders nest.
TestPromptResponder::TestPromptResponder() : mPrevious(sResponder)
{
  sResponder = this;
}

TestPromptResponder::~TestPromptResponder()
{
  // Restores only while this one is still current, so a responder installed later stays in place.
  if (sResponder == this) sResponder = mPrevious;
}

int TestPromptResponder::Press(const MessagePrompt& prompt, const std::string& label)
{
  for (size_t i = 0; i < prompt.buttons.size(); i++)
    if (prompt.buttons[i] == label) return int(i);
  return -1;
}

int TestPromptResponder::Message(const MessagePrompt& prompt)
{
  // Recorded before the callback runs, so the callback already finds this prompt last in messages.
  messages.push_back(prompt);
  if (onMessage) return onMessage(prompt);
  return prompt.buttons.empty() ? -1 : prompt.defaultButton;
}

FileAnswer TestPromptResponder::ChooseFile(const FilePrompt& prompt)
{
  files.push_back(prompt);
  return onFile ? onFile(prompt) : FileAnswer{};
}

std::optional<Rgb> TestPromptResponder::ChooseColor(const std::string&, const Rgb& initial)
{
  colors.push_back(initial);
  return onColor ? onColor(initial) : std::nullopt;
}

std::optional<FontSpec> TestPromptResponder::ChooseFont(const std::string&, const FontSpec& initial)
{
  fonts.push_back(initial);
  return onFont ? onFont(initial) : std::nullopt;
}

std::vector<int> TestPromptResponder::ChooseMenuItem(const MenuPrompt& prompt)
{
  menus.push_back(prompt);
  const std::vector<int> path = onMenu ? onMenu(prompt) : std::vector<int>{};
  // Pointing at an item inside a submenu opens every submenu on the way.
  std::vector<MenuPromptItem> level = prompt.items;
  // Stops before the last index, which names the chosen item itself: {2, 1} opens only item 2.
  // These openings let the caller's code record the fresh entries before the path is used.
  for (size_t depth = 0; depth + 1 < path.size(); depth++)
  {
    if (path[depth] < 0 || size_t(path[depth]) >= level.size()) break;
    // A copy, because assigning to level below replaces the vector that holds the item.
    const MenuPromptItem item = level[size_t(path[depth])];
    if (item.separator || !item.enabled) break;
    level = item.opening ? item.opening() : item.submenu;
  }
  return path;
}

std::optional<std::string> TestPromptResponder::EnterText(const TextPrompt& prompt)
{
  texts.push_back(prompt);
  return onText ? onText(prompt) : std::nullopt;
}

void TestPromptResponder::EndTextEntry()
{
  endedTextEntries++;
}

bool TestPromptResponder::ShowColorPanel(const std::string&, const Rgba& initial,
                                         std::function<void(const Rgba&)> changed)
{
  colorPanels.push_back(initial);
  // Kept so that a test can report color changes later.
  colorPanelChanged = std::move(changed);
  return true;
}

std::string TestPromptResponder::Type(const TextPrompt& prompt, const std::string& keys)
{
  std::string text;
  for (size_t i = 0; i < keys.size();)
  {
    size_t n = 1;
    while (i + n < keys.size() && (static_cast<unsigned char>(keys[i + n]) & 0xC0) == 0x80) n++;
    const std::string candidate = text + keys.substr(i, n);
    // A refused character is dropped and typing goes on: with only digits allowed, "1a2" gives
    // "12".
    if (TextFitsPrompt(prompt, candidate)) text = candidate;
    i += n;
  }
  return text;
}

} // namespace platform
