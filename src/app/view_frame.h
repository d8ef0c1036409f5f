// The child frame that holds one view. Closing it only asks the main frame to toggle
// the view, so the frame and the view's history survive until the document closes.
#pragma once

#include <QMdiSubWindow>
#include <functional>

class CFeedView;

class CViewFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  CViewFrame(int viewIndex, CFeedView* view, QWidget* parent = nullptr);

  int viewIndex() const { return viewIndex_; }
  CFeedView* view() const { return view_; }

  // The smallest width the user may drag the frame to; below 0 leaves the default.
  void SetMinTrackWidth(int width);
  int minTrackWidth() const { return minTrackWidth_; }

  // What a close request does; the main frame toggles the view.
  std::function<void(int viewIndex)> onCloseRequest;
  void RequestClose();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  int viewIndex_;
  CFeedView* view_;
  int minTrackWidth_ = -1;
};
