// Base of the eight views of receiver data. The document hands each view every update
// with its hint; a view keeps whatever history it shows.
#pragma once

#include <QWidget>

#include "feeds/feed_doc.h"

class ProgramCore;

class CFeedView : public QWidget {
 public:
  CFeedView(ProgramCore& core, QWidget* parent) : QWidget(parent), core_(core) {}

  // Once, after the view is placed in its frame.
  virtual void OnInitialUpdate() {}
  virtual void OnUpdate(int hint, const MessageRecord* record) = 0;
  // The size the frame opens with.
  virtual QSize DefaultFrameSize() const { return QSize(420, 320); }

 protected:
  ProgramCore& core_;
};
