// The two user tuning tables: editing a degree, and reading and writing them as Scala files.
#include "instrument/Ardelon4.h"

#include <cmath>

#include "instrument/sound/Ardelon4ParamConvert.h"
#include "instrument/presets/LibraryPrompts.h"
#include "instrument/presets/ScalaFile.h"

namespace
{

constexpr char kScalaExtension[] = "scl";

bool ValidTable(int table)
{
  return table == 0 || table == 1;
}

// The chosen file of a tuning prompt, "" when the user cancelled.
std::string ChooseTuningFile(EFilePromptAction action)
{
  EnsureTuningTablesDir();
  FilePromptRequest request;
  request.action = action;
  request.folder = TuningTablesFolder();
  request.extension = kScalaExtension;
  return ChooseLibraryFile(request);
}

void TellUser(const std::string& text)
{
  LibraryPrompts& prompts = Ardelon4LibraryPrompts();
  if (prompts.showMessage) prompts.showMessage(text);
}

} // namespace

void Ardelon4::SetUserTableValue(int table, int degree, double semitones)
{
  if (!ValidTable(table) || degree < 1 || degree >= kTuningDegrees || !TuningDegreeFits(semitones)) return;
  mUserTunings.SetValue(table, degree, semitones);
  // The played table follows at once when "Tuning" is User.
  mLiveTuning.PublishUserTables(mUserTunings.Values());
  RefreshUserEditorRow(table);
}

void Ardelon4::SaveUserScl(int table)
{
  if (!ValidTable(table) || !mEditorView) return;
  const std::string path = ChooseTuningFile(EFilePromptAction::kSave);
  if (path.empty()) return;
  std::string problem;
  // The table keeps its old name unless the file is really on disk.
  if (!mUserTunings.SaveScala(table, path, problem))
  {
    TellUser("The tuning file \"" + ScalaFileName(path) + "\" could not be saved: " + problem + ".");
    return;
  }
  RefreshUserEditorRow(table);
}

void Ardelon4::LoadUserScl(int table)
{
  if (!ValidTable(table) || !mEditorView) return;
  const std::string path = ChooseTuningFile(EFilePromptAction::kOpen);
  if (path.empty()) return;
  std::string problem;
  if (!mUserTunings.LoadScala(table, path, problem))
  {
    TellUser("The tuning file \"" + ScalaFileName(path) + "\" was not loaded: " + problem + ".");
    return;
  }
  // The played table follows at once when "Tuning" is User.
  mLiveTuning.PublishUserTables(mUserTunings.Values());
  RefreshUserEditorRow(table);
}

void Ardelon4::RefreshUserEditorRow(int table)
{
  if (mEditorView && ValidTable(table)) mEditorView->RefreshUserEditorRow(table);
}
