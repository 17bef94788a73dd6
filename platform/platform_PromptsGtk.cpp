// The GTK prompt service: alerts and choosers as modal GTK dialogs over the key window.
#include "platform/Prompts.h"
#include "platform/platform_App.h"
#include "platform/platform_Window.h"

#include <gtk/gtk.h>

#include <cmath>

namespace platform
{

namespace
{

GtkWindow* KeyParent()
{
  Window* key = Window::KeyWindow();
  return key ? GTK_WINDOW(key->NativeWindow()) : nullptr;
}

// Runs a dialog in a nested loop (timers and idle callbacks keep firing) and answers its response.
int RunModal(GtkWidget* dialog)
{
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  return gtk_dialog_run(GTK_DIALOG(dialog));
}

// A glob that matches the extension in any letter case: "txt" gives "*.[tT][xX][tT]".
std::string AnyCasePattern(const std::string& extension)
{
  std::string pattern = "*.";
  for (unsigned char c : extension)
  {
    if (g_ascii_isalpha(c))
    {
      pattern += '[';
      pattern += char(g_ascii_tolower(c));
      pattern += char(g_ascii_toupper(c));
      pattern += ']';
    }
    else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\')
    {
      pattern += '\\';
      pattern += char(c);
    }
    else
      pattern += char(c);
  }
  return pattern;
}

class GtkPromptService : public PromptService
{
public:
  int Message(const MessagePrompt& prompt) override
  {
    if (!ApplicationStarted() || prompt.buttons.empty()) return -1;
    GtkWidget* dialog = gtk_message_dialog_new(KeyParent(), GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                               prompt.text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), prompt.title.c_str());
    for (size_t i = 0; i < prompt.buttons.size(); i++)
      gtk_dialog_add_button(GTK_DIALOG(dialog), prompt.buttons[i].c_str(), int(i));
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), prompt.defaultButton);
    const int response = RunModal(dialog);
    gtk_widget_destroy(dialog);
    return response >= 0 && response < int(prompt.buttons.size()) ? response : -1;
  }

  FileAnswer ChooseFile(const FilePrompt& prompt) override
  {
    FileAnswer answer;
    if (!ApplicationStarted()) return answer;
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* accept = "_Open";
    if (prompt.kind == FilePrompt::Kind::Save)
    {
      action = GTK_FILE_CHOOSER_ACTION_SAVE;
      accept = "_Save";
    }
    else if (prompt.kind == FilePrompt::Kind::Folder)
    {
      action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
      accept = "_Select";
    }
    GtkWidget* dialog = gtk_file_chooser_dialog_new(prompt.title.c_str(), KeyParent(), action, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_select_multiple(chooser, prompt.kind == FilePrompt::Kind::Open && prompt.multiple);
    gtk_file_chooser_set_create_folders(chooser, prompt.kind != FilePrompt::Kind::Open);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!prompt.folder.empty()) gtk_file_chooser_set_current_folder(chooser, prompt.folder.c_str());
    if (prompt.kind == FilePrompt::Kind::Save && !prompt.name.empty())
      gtk_file_chooser_set_current_name(chooser, prompt.name.c_str());
    std::vector<GtkFileFilter*> filters;
    if (prompt.kind != FilePrompt::Kind::Folder)
      for (const FileType& type : prompt.types)
      {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, type.description.c_str());
        if (type.extensions.empty()) gtk_file_filter_add_pattern(filter, "*");
        for (const std::string& extension : type.extensions)
          gtk_file_filter_add_pattern(filter, AnyCasePattern(extension).c_str());
        gtk_file_chooser_add_filter(chooser, filter); // the chooser takes the floating reference
        filters.push_back(filter);
      }
    if (prompt.selectedType >= 0 && prompt.selectedType < int(filters.size()))
      gtk_file_chooser_set_filter(chooser, filters[size_t(prompt.selectedType)]);

    if (RunModal(dialog) == GTK_RESPONSE_ACCEPT)
    {
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* n = names; n; n = n->next)
      {
        answer.paths.push_back(static_cast<const char*>(n->data));
        g_free(n->data);
      }
      g_slist_free(names);
      GtkFileFilter* chosen = gtk_file_chooser_get_filter(chooser);
      for (size_t i = 0; i < filters.size(); i++)
        if (filters[i] == chosen) answer.selectedType = int(i);
    }
    gtk_widget_destroy(dialog);
    return answer;
  }

  std::optional<Rgb> ChooseColor(const std::string& title, const Rgb& initial) override
  {
    if (!ApplicationStarted()) return std::nullopt;
    GtkWidget* dialog = gtk_color_chooser_dialog_new(title.empty() ? nullptr : title.c_str(), KeyParent());
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
    const GdkRGBA start{initial.r, initial.g, initial.b, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &start);
    std::optional<Rgb> chosen;
    if (RunModal(dialog) == GTK_RESPONSE_OK)
    {
      GdkRGBA rgba;
      gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
      chosen = Rgb{rgba.red, rgba.green, rgba.blue};
    }
    gtk_widget_destroy(dialog);
    return chosen;
  }

  std::optional<FontSpec> ChooseFont(const std::string& title, const FontSpec& initial) override
  {
    if (!ApplicationStarted()) return std::nullopt;
    GtkWidget* dialog = gtk_font_chooser_dialog_new(title.empty() ? nullptr : title.c_str(), KeyParent());
    PangoFontDescription* start = pango_font_description_new();
    pango_font_description_set_family(start, initial.family.c_str());
    pango_font_description_set_size(start, int(std::lround(initial.size * PANGO_SCALE)));
    pango_font_description_set_weight(start, initial.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(start, initial.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    gtk_font_chooser_set_font_desc(GTK_FONT_CHOOSER(dialog), start);
    pango_font_description_free(start);
    std::optional<FontSpec> chosen;
    if (RunModal(dialog) == GTK_RESPONSE_OK)
      if (PangoFontDescription* desc = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog)))
      {
        FontSpec font;
        if (const char* family = pango_font_description_get_family(desc)) font.family = family;
        font.size = double(pango_font_description_get_size(desc)) / PANGO_SCALE;
        font.bold = pango_font_description_get_weight(desc) >= PANGO_WEIGHT_BOLD;
        font.italic = pango_font_description_get_style(desc) != PANGO_STYLE_NORMAL;
        pango_font_description_free(desc);
        chosen = font;
      }
    gtk_widget_destroy(dialog);
    return chosen;
  }
};

} // namespace

PromptService& GtkPrompts()
{
  static GtkPromptService service;
  return service;
}

} // namespace platform
