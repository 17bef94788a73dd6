// platform::PromptService: the one road for every prompt that waits for the user (alerts and choosers).
//
// Everything that blocks until a person answers goes through Prompts(): message boxes, the file, folder, colour
// and font choosers, the popup menus of the editor and of the window layer, and the editor's one-line text
// fields. By default the GTK service answers with modal dialogs, menus and fields (the main loop, its timers and
// idle callbacks keep running inside them, in a nested loop). A responder installed with SetPromptResponder
// answers instead, so tests and scripted runs never wait for a person; TestPromptResponder is such a responder
// that records what it was asked. Without a display the GTK service answers at once as if the user had
// dismissed the prompt.
//
// Menus and text fields open over a rectangle of a view (or of a window's content), in that view's top-down
// points. A menu answers the path of the chosen item through its submenus; a text field answers the committed
// text. The colour panel is the one prompt that does not block: it stays open beside its window and reports
// every change until it is closed or replaced.
//
// Main thread only. Texts are UTF-8.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform
{

class Window;

// An alert with up to three buttons.
struct MessagePrompt
{
  std::string title;
  std::string text;                 // shown literally
  std::vector<std::string> buttons; // labels, left to right
  int defaultButton = 0;            // index into buttons: the one Return presses
  std::string detail;               // a second, smaller text under text; empty: none
  Window* owner = nullptr;          // the window it opens over; null: the key window
};

// One entry of a file chooser's type list: a description and the extensions it accepts (without the dot).
struct FileType
{
  std::string description;
  std::vector<std::string> extensions; // empty: every file
};

// A save chooser takes a typed path as well as a name ("Pads/Warm/Slow Strings", from the folder shown): the
// folders it names are made when the user saves.
struct FilePrompt
{
  enum class Kind
  {
    Open,
    Save,
    Folder,
  };
  Kind kind = Kind::Open;
  std::string title;  // empty: named by its kind, "Open", "Save" or "Choose a Folder"
  std::string folder; // where to start; empty: the chooser's own choice
  std::string name;   // the proposed file name (save)
  bool multiple = false;
  std::vector<FileType> types; // empty: no type list
  int selectedType = 0;        // index into types shown first
  // Save: the extension (without the dot) a typed name gets unless it already ends in it, before the chooser
  // checks the name, so that asking before replacing a file asks about the file that is written. Empty: none.
  std::string saveExtension;
  std::string note; // a line shown in the chooser under its files; empty: none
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

// A colour with opacity, each component in 0..1 (not premultiplied).
struct Rgba
{
  double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
  bool operator==(const Rgba&) const = default;
};

struct FontSpec
{
  std::string family;
  double size = 12.0; // points
  bool bold = false;
  bool italic = false;
};

// A list of choices shown at a point of a window (a popup menu); items may open submenus. Every item, separators
// included, is one position of its menu, so the answered path indexes the items as given.
struct MenuPromptItem
{
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool separator = false;              // a line; every other field is ignored
  bool title = false;                  // a heading, indented by one level; it can be chosen unless disabled
  std::vector<MenuPromptItem> submenu; // empty (and no opening function): a plain item
  // A submenu filled afresh each time it opens (its owner may change it just before); the answered path indexes
  // what it gave the last time.
  std::function<std::vector<MenuPromptItem>()> opening;

  bool HasSubmenu() const { return !submenu.empty() || opening; }
};

struct MenuPrompt
{
  std::string title;
  std::vector<MenuPromptItem> items;
  // Where it opens, in top-down points: of nativeView when set (the native widget of a View or an EditorView),
  // else of window's content, else of the key window's.
  void* nativeView = nullptr;
  const Window* window = nullptr;
  // The menu's top left goes to (x, y); w and h are the size of what it was opened for.
  double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
  // A top-level item placed over (x, y) instead, as the current choice; -1 (or no such item): none.
  int chosen = -1;
};

// A one-line text field over an area of a view. It commits its text on Return, Tab or when it loses the
// keyboard, and is abandoned on Escape or when EndTextEntry closes it.
struct TextPrompt
{
  enum class Align
  {
    Left,
    Centre,
    Right,
  };
  enum class VAlign
  {
    Top,
    Middle,
    Bottom,
  };

  std::string text;           // shown at the start, all selected
  int maxLength = 0;          // characters; 0: no limit
  int paramIdx = -1;          // the parameter it edits, -1 for free text
  void* nativeView = nullptr; // the native widget of a View or an EditorView; null: the key window's content
  double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
  // The only characters that may be typed or pasted; nothing: any character (an empty set refuses them all).
  std::optional<std::string> allowed;
  std::string fontFamily; // empty: the desktop's font
  std::string fontStyle;  // the face's style name ("Bold", "Italic", "Bold Italic"); empty: regular
  double fontSize = 0.0;  // the em size in the view's points; 0: the desktop's size
  Align align = Align::Left;
  VAlign valign = VAlign::Middle; // Middle: the field fills the area; else one line high at its top or bottom
  Rgba color{0.0, 0.0, 0.0, 1.0};
  Rgba background{1.0, 1.0, 1.0, 1.0};
};

// Whether text may stand in a field of prompt: every character in the allowed set, no more than the maximum.
bool TextFitsPrompt(const TextPrompt& prompt, const std::string& text);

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
  // The committed text, or nothing when the entry was abandoned. A service without text fields abandons it. A
  // field still open when another is asked for is abandoned first.
  virtual std::optional<std::string> EnterText(const TextPrompt& /*prompt*/) { return std::nullopt; }
  // Abandons the open text field, if any: its EnterText answers nothing.
  virtual void EndTextEntry() {}
  // Opens the colour panel beside the key window (replacing one that is open) and returns at once; changed hears
  // every colour the user sets in it, on the main thread, until it closes. False when there is no panel.
  virtual bool ShowColorPanel(const std::string& /*title*/, const Rgba& /*initial*/,
                              std::function<void(const Rgba&)> /*changed*/)
  {
    return false;
  }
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
  std::vector<Rgba> colorPanels; // the initial colours of the panels shown
  int endedTextEntries = 0;      // EndTextEntry calls
  // The open colour panel's report function: a test calls it as the user changing the colour would.
  std::function<void(const Rgba&)> colorPanelChanged;

  std::function<int(const MessagePrompt&)> onMessage;
  std::function<FileAnswer(const FilePrompt&)> onFile;
  std::function<std::optional<Rgb>(const Rgb&)> onColor;
  std::function<std::optional<FontSpec>(const FontSpec&)> onFont;
  // The path of the item to choose; submenus on the path with an opening function are opened (filled) before
  // the answer goes back, as a person's pointer would open them. Default: closed without a choice.
  std::function<std::vector<int>(const MenuPrompt&)> onMenu;
  // The text typed and committed, or nothing to abandon the field. Default: abandoned.
  std::function<std::optional<std::string>(const TextPrompt&)> onText;

  // Presses the button with this label, or dismisses the alert when there is none.
  static int Press(const MessagePrompt& prompt, const std::string& label);

  int Message(const MessagePrompt& prompt) override;
  FileAnswer ChooseFile(const FilePrompt& prompt) override;
  std::optional<Rgb> ChooseColor(const std::string& title, const Rgb& initial) override;
  std::optional<FontSpec> ChooseFont(const std::string& title, const FontSpec& initial) override;
  std::vector<int> ChooseMenuItem(const MenuPrompt& prompt) override;
  std::optional<std::string> EnterText(const TextPrompt& prompt) override;
  void EndTextEntry() override;
  bool ShowColorPanel(const std::string& title, const Rgba& initial, std::function<void(const Rgba&)> changed) override;

  // The text a person typing keys into the field would leave there: each character refused by the field's
  // filter is dropped, and typing stops at the maximum length.
  static std::string Type(const TextPrompt& prompt, const std::string& keys);

private:
  PromptService* mPrevious;
};

} // namespace platform
