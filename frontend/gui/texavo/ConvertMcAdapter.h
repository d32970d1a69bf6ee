#pragma once
// The conversion list's data: one FileItem per row, in list order, shown on
// the row template "XML_CONVERT_ITEM". The rows only issue commands (page
// menu, open, show in folder, delete); the main window inserts rows, starts
// their tasks and feeds the tasks' reports back through UpdateItem.
#include <QPointer>
#include <map>
#include <vector>

#include "tasks/Task.h"
#include "uicontrol/SMcListViewEx.h"

namespace texavo {

class SButtonEx;

// What a row shows besides its record, from the latest report of its task.
struct RowNote {
  bool waiting = false;  // the conversion waits for another one to end
  QString detail;        // why: the reason of the wait, or what made the task fail
};

class CConvertMcAdapter : public SMcAdapterBase {
  Q_OBJECT

 public:
  explicit CConvertMcAdapter(QObject* parent = nullptr);

  int getCount() override { return static_cast<int>(items_.size()); }
  void getView(int row, QWidget* rowWindow) override;

  // The list that shows the rows; the page button's event goes there.
  void SetListView(SMcListViewEx* listView) { listView_ = listView; }

  const std::vector<FileItem>& Items() const { return items_; }
  const FileItem* Item(int row) const;
  // The row of filePath (exact comparison), or -1.
  int Find(const std::string& filePath) const;

  void Append(const FileItem& item);
  // Copies the task's fields into every row of item's path, or into every row
  // when item belongs to images-to-PDF (one task for the whole list), with
  // the report's note. A failed row that is updated without a new note (its
  // page range changed) keeps the details of its failure.
  void UpdateItem(const FileItem& item, const RowNote& note = {});
  RowNote Note(int row) const;
  void ClearAll();
  // Removes the rows that cannot be converted; true when one was removed.
  bool RemoveInvalid();

  // While a run goes on the rows' page buttons are locked.
  void SetConverting(bool converting);
  bool IsConverting() const { return converting_; }

  // Row commands; row is the row's index.
  void OpenResult(int row);
  void ShowResultInFolder(int row);
  void DeleteRow(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateRow(QWidget* rowWindow);
  void OnPageButton(SButtonEx* button);
  // The result of the row exists; otherwise the user is told and false.
  bool ResultExists(int row);

  std::vector<FileItem> items_;
  std::map<std::string, RowNote> notes_;  // by filePath
  QPointer<SMcListViewEx> listView_;
  bool converting_ = false;
};

// The texts of a row's page column and of its state, as the row shows them
// (translated); empty when the part is hidden.
QString PageText(const FileItem& item);
QString ResultText(const FileItem& item);

}  // namespace texavo
