/*
 * Builds the true and measured feeds from the saved data-source settings, opens them truth first,
 * and forwards feed notifications to the views or the main frame. Running guards closing, so
 * closing twice, or after a failed open, does nothing more.
 */
#include "feeds/feed_doc.h"

#include "document/data_source_settings.h"
#include "platform/app_services.h"
#include "protocol/program_state.h"

CFeedDoc::CFeedDoc(FeedContext& context, ViewUpdater& views) : context_(context), views_(views) {
  DataSourceSettings settings;
  settings.LoadDataSources(context.profile, context.state.developerOptions != 0);
  true_ = std::make_unique<CTrueFeed>(context);
  measured_ = std::make_unique<CMeasuredFeed>(context);
  // Truth data is used only when the data source setting is 1 and UseTrue is set.
  UseTrueData = settings.DataSource == 1 && settings.UseTrue != 0;
}

CFeedDoc::~CFeedDoc() {
  CloseDataSource();
}

int CFeedDoc::OpenDataSource() {
  views_.UpdateAllViews(kHintSourceOpening, nullptr);
  // Set before opening so that the CloseDataSource calls on failure get past their Running guard
  // and close what did open.
  Running = 1;
  if (UseTrueData && !true_->Open()) {
    CloseDataSource();
    return 0;
  }
  int result = measured_->Open();
  if (!result) {
    CloseDataSource();
    return 0;
  }
  return result;
}

void CFeedDoc::CloseDataSource() {
  if (!Running) return;
  Running = 0;
  measured_->Close();
  if (UseTrueData) true_->Close();
}

void CFeedDoc::PauseDisplay(bool on) {
  measured_->SetPaused(on ? 1 : 0);
}

void CFeedDoc::OnNotify(int code, const MessageRecord* record) {
  switch (code) {
    case kNewRecord:
      if (!Running || !record) return;
      if (UseTrueData) {
        // Views see the matched truth record before the measured one; with no match, only the
        // measured record is shown.
        if (const MessageRecord* truth = true_->MatchTrue(*record))
          views_.UpdateAllViews(kHintNewRecord, truth);
      }
      views_.UpdateAllViews(kHintNewRecord, record);
      break;
    case kPreferencesSaved:
      // The source restarts with the saved preferences before the views are told the settings
      // changed.
      measured_->RestartSource();
      views_.UpdateAllViews(kHintSettingsChanged, nullptr);
      break;
    case kMeasuredSourceEnded:
      context_.services.SendToMainFrame(kMeasuredSourceEnded);
      break;
    case kDataActivity:
      context_.services.PostToMainFrame(kDataActivity);
      break;
    default:
      break;
  }
}

void CFeedDoc::OnCloseDocument() {
  CloseDataSource();
}
