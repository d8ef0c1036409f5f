// The views that show their lines in a TextLinesWidget, open on a fresh program core:
// the shared setup of their tests and the accessors for what the list holds.
#pragma once

#include <QStringList>
#include <QtTest>
#include <memory>

#include "feeds/feed_fixture.h"
#include "views/text_lines_widget.h"
#include "views/view_registry.h"

template <typename View>
class TextViewRig {
 protected:
  // For a test's init(): a new core with the view on it, initially updated.
  void OpenRig() {
    fixture_ = std::make_unique<FeedFixture>();
    MakeView();
  }
  // For cleanup(): the view goes before the core it points into.
  void CloseRig() {
    view_.reset();
    fixture_.reset();
  }
  // A new view on the same core, replacing the one open.
  void MakeView() {
    view_ = std::make_unique<View>(*fixture_->core);
    view_->OnInitialUpdate();
  }

  TextLinesWidget* List() { return view_->template findChild<TextLinesWidget*>("lines"); }
  int Count() { return List()->count(); }
  QString Line(int row) { return List()->line(row); }
  QStringList Lines() {
    QStringList lines;
    for (int i = 0; i < Count(); ++i) lines << Line(i);
    return lines;
  }
  void Update(const MessageRecord& record) { view_->OnUpdate(kHintNewRecord, &record); }

  // The view's template is registered as `kind` under `title` and makes this view; the
  // open view carries the title.
  void ExpectRegistered(int kind, const QString& title) {
    const ViewTemplate* registered = FindViewTemplate(kind);
    QVERIFY(registered != nullptr);
    QCOMPARE(registered->title, title);
    std::unique_ptr<CFeedView> made(registered->create(*fixture_->core, nullptr));
    QVERIFY(dynamic_cast<View*>(made.get()) != nullptr);
    QCOMPARE(view_->windowTitle(), title);
  }

  std::unique_ptr<FeedFixture> fixture_;
  std::unique_ptr<View> view_;
};
