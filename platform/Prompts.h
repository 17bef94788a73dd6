// platform::PromptService: the one road for every prompt that waits for the user (alerts and choosers).
//
// Everything that blocks until a person answers goes through Prompts(): message boxes, the file, folder, colour
// and font choosers, and the editor's popup menus and text fields. By default the GTK service answers with modal
// dialogs (the main loop, its timers and idle callbacks keep running inside them). A responder installed with
// SetPromptResponder answers instead, so tests and scripted runs never wait for a person; TestPromptResponder is such a
// responder that records what it was asked. Without a display the GTK service answers at once as if the user had
// dismissed the prompt.
//
// Main thread only. Texts are UTF-8.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

// An alert with up to three buttons.
struct MessagePrompt
{
  std::string title;
  std::string text;                 // shown literally
  std::vector<std::string> buttons; // labels, left to right
  int defaultButton = 0;            // index into buttons: the one Return presses
};

// One entry of a file chooser's type list: a description and the extensions it accepts (without the dot).
struct FileType
{
  std::string description;
  std::vector<std::string> extensions; // empty: every file
};

struct FilePrompt
{
  enum class Kind
  {
    Open,
    Save,
    Folder,
  };
  Kind kind = Kind::Open;
  std::string title;
  std::string folder; // where to start; empty: the chooser's own choice
  std::string name;   // the proposed file name (save)
  bool multiple = false;
  std::vector<FileType> types; // empty: no type list
  int selectedType = 0;        // index into types shown first
};

struct FileAnswer
{
  std::vector<std::string> paths; // empty: cancelled
  int selectedType = -1;          // the type entry chosen in the chooser, -1 when none
};

// A colour as three components in 0..1.
struct Rgb
{
  double r = 0.0, g = 0.0, b = 0.0;
};

struct FontSpec
{
  std::string family;
  double size = 12.0; // points
  bool bold = false;
  bool italic = false;
};

// A list of choices shown at a point of a window (a popup menu); items may open submenus.
struct MenuPromptItem
{
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool separator = false;
  bool title = false;                  // a heading that cannot be chosen
  std::vector<MenuPromptItem> submenu; // empty: a plain item
};

struct MenuPrompt
{
  std::string title;
  std::vector<MenuPromptItem> items;
  double x = 0.0, y = 0.0, w = 0.0, h = 0.0; // where it opens, in the asking window's points
};

// A one-line text field over an area of a window.
struct TextPrompt
{
  std::string text;  // shown at the start, all selected
  int maxLength = 0; // characters; 0: no limit
  int paramIdx = -1; // the parameter it edits, -1 for free text
  double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
};

class PromptService
{
public:
  virtual ~PromptService() = default;
  // The index of the button pressed, or -1 when the alert was dismissed without one.
  virtual int Message(const MessagePrompt& prompt) = 0;
  virtual FileAnswer ChooseFile(const FilePrompt& prompt) = 0;
  // The chosen value, or nothing when cancelled.
  virtual std::optional<Rgb> ChooseColor(const std::string& title, const Rgb& initial) = 0;
  virtual std::optional<FontSpec> ChooseFont(const std::string& title, const FontSpec& initial) = 0;
  // The chosen item as the index path through the submenus (one index for a top-level item); empty when the
  // menu closed without a choice. A service without menus answers so at once.
  virtual std::vector<int> ChooseMenuItem(const MenuPrompt& /*prompt*/) { return {}; }
  // The committed text, or nothing when the entry was abandoned. A service without text fields abandons it.
  virtual std::optional<std::string> EnterText(const TextPrompt& /*prompt*/) { return std::nullopt; }
};

// The service in force: the installed responder, else the GTK dialogs.
PromptService& Prompts();

// Installs a responder that answers every prompt from now on; nullptr returns to the GTK dialogs.
void SetPromptResponder(PromptService* responder);

// A responder for tests: installs itself for its lifetime, records every prompt and answers through the
// handlers, which by default press the default button and cancel every chooser.
class TestPromptResponder : public PromptService
{
public:
  TestPromptResponder();
  ~TestPromptResponder() override;
  TestPromptResponder(const TestPromptResponder&) = delete;
  TestPromptResponder& operator=(const TestPromptResponder&) = delete;

  std::vector<MessagePrompt> messages;
  std::vector<FilePrompt> files;
  std::vector<Rgb> colors;     // the initial colours shown
  std::vector<FontSpec> fonts; // the initial fonts shown
  std::vector<MenuPrompt> menus;
  std::vector<TextPrompt> texts;

  std::function<int(const MessagePrompt&)> onMessage;
  std::function<FileAnswer(const FilePrompt&)> onFile;
  std::function<std::optional<Rgb>(const Rgb&)> onColor;
  std::function<std::optional<FontSpec>(const FontSpec&)> onFont;
  std::function<std::vector<int>(const MenuPrompt&)> onMenu;           // default: closed without a choice
  std::function<std::optional<std::string>(const TextPrompt&)> onText; // default: abandoned

  // Presses the button with this label, or dismisses the alert when there is none.
  static int Press(const MessagePrompt& prompt, const std::string& label);

  int Message(const MessagePrompt& prompt) override;
  FileAnswer ChooseFile(const FilePrompt& prompt) override;
  std::optional<Rgb> ChooseColor(const std::string& title, const Rgb& initial) override;
  std::optional<FontSpec> ChooseFont(const std::string& title, const FontSpec& initial) override;
  std::vector<int> ChooseMenuItem(const MenuPrompt& prompt) override;
  std::optional<std::string> EnterText(const TextPrompt& prompt) override;

private:
  PromptService* mPrevious;
};

} // namespace platform
