// The child frame that holds one view. Closing it only asks the main frame to toggle
// the view, so the frame and the view's history survive until the document closes.
// Each frame keeps its view's placement under the view's own key in the settings.
#pragma once

#include <QMdiSubWindow>
#include <QRect>
#include <functional>

class CFeedView;
class Profile;

class CViewFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  CViewFrame(int viewIndex, CFeedView* view, QWidget* parent = nullptr);
  ~CViewFrame() override;

  int viewIndex() const { return viewIndex_; }
  CFeedView* view() const { return view_; }

  // The smallest width the user may drag the frame to; below 0 leaves the default.
  void SetMinTrackWidth(int width);
  int minTrackWidth() const { return minTrackWidth_; }

  // What a close request does; the main frame toggles the view.
  std::function<void(int viewIndex)> onCloseRequest;
  void RequestClose();

  // The settings section that holds a view's placement ("SignalView", "RadarView", ...).
  static const char* PlacementKey(int viewIndex);
  // Where the placement is kept; without one the frame remembers nothing.
  void SetPlacementStore(Profile* profile) { placementStore_ = profile; }
  void SavePlacement();
  void RestorePlacement();
  // The frame's rectangle when last neither maximised nor minimised.
  QRect normalRect() const { return normalRect_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void NoteNormalRect();

  int viewIndex_;
  CFeedView* view_;
  int minTrackWidth_ = -1;
  Profile* placementStore_ = nullptr;
  // Set at construction and whenever the frame is hidden: the next showing restores
  // the stored placement.
  bool restorePlacement_ = true;
  bool everShown_ = false;
  QRect normalRect_;
};
