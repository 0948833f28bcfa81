#include "admin/update_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

#include "admin/dialog_service.h"
#include "update/installer_start.h"
#include "update/startup_check.h"
#include "util/date_time.h"

namespace qm {
namespace {

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TF_Update::TF_Update(QWidget* parent) : TF_Update(UpdateConfigFromSettings(), parent) {}

TF_Update::TF_Update(const TUpdateConfig& config, QWidget* parent)
    : QDialog(parent), fclient(std::make_unique<TUpdateClient>(config, static_cast<TUpdateView&>(*this))) {
    FormCreate();
}

// FormDestroy has nothing to do: the client closes its connection itself.
TF_Update::~TF_Update() = default;

void TF_Update::FormCreate() {
    setObjectName("F_Update");
    setWindowTitle(QStringLiteral("Internet Update") + QStringLiteral(" [02102009]"));
    setFont(QFont("Tahoma", 8));
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::white);
    setPalette(look);
    setAutoFillBackground(true);

    Brix_progressbar1 = new QProgressBar(this);
    Brix_progressbar1->setObjectName("Brix_progressbar1");
    Brix_progressbar1->setRange(0, 100);
    Brix_progressbar1->setValue(0);
    Brix_progressbar1->setTextVisible(true);
    Brix_progressbar1->setAlignment(Qt::AlignCenter);
    SetCaption(QString());

    Brix_memo1 = new QPlainTextEdit(this);
    Brix_memo1->setObjectName("Brix_memo1");
    Brix_memo1->setReadOnly(true);
    Brix_memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Brix_memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Brix_memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Brix_grbutton1 = new QPushButton(QStringLiteral("Close"), this);
    Brix_grbutton1->setObjectName("Brix_grbutton1");
    Brix_grbutton1->setAutoDefault(false);
    connect(Brix_grbutton1, &QPushButton::clicked, this, [this] { Brix_grbutton1Click(); });

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(Brix_grbutton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Brix_progressbar1);
    layout->addWidget(Brix_memo1, 1);
    layout->addLayout(buttons);
    setFixedSize(480, 320);
}

void TF_Update::Brix_grbutton1Click() { close(); }

bool TF_Update::UpdateAvailable() { return fclient->UpdateAvailable(); }

bool TF_Update::StartupUpdateAvailable() { return StartupUpdateCheck(*fclient); }

void TF_Update::FormActivate() { fclient->RunDialogCheck(); }

bool TF_Update::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate) {
        fleftForOwnBox = fboxOpen;
    } else if (e->type() == QEvent::WindowActivate) {
        // Coming back from one of the check's own message boxes is not a new activation;
        // otherwise every box would start the check over once the running one ends.
        const bool fromOwnBox = fleftForOwnBox;
        fleftForOwnBox = false;
        // Queued, so that the window is drawn before the check blocks on the network.
        if (!fromOwnBox) QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
    return QDialog::event(e);
}

void TF_Update::SetCaption(const QString& caption) {
    // The progress bar's format treats "%" as a placeholder; the caption is plain text.
    QString format = caption;
    format.replace(QLatin1Char('%'), QStringLiteral("%%"));
    Brix_progressbar1->setFormat(format);
}

void TF_Update::AddToUpdateLog(const std::string& text) {
    const QString line = FromUtf8(TimeToText(Now())) + QStringLiteral("> ") + FromUtf8(text);
    Brix_memo1->appendPlainText(line);
    Brix_memo1->verticalScrollBar()->setValue(Brix_memo1->verticalScrollBar()->maximum());
    SetCaption(FromUtf8(text));
    ProcessMessages();
}

void TF_Update::ClearUpdateLog() { Brix_memo1->clear(); }

void TF_Update::SetProgress(int64_t position, int64_t maximum, const std::string& caption) {
    // The bar counts in int; larger downloads are shown in coarser steps.
    const int64_t step = maximum / INT_MAX + 1;
    Brix_progressbar1->setRange(0, static_cast<int>(maximum / step));
    Brix_progressbar1->setValue(static_cast<int>(position / step));
    if (!caption.empty()) SetCaption(FromUtf8(caption));
}

void TF_Update::ProcessMessages() { QCoreApplication::processEvents(); }

bool TF_Update::AskOrTell(const QString& text, bool question) {
    fboxOpen = true;
    const TMessageAnswer answer =
        ShowMessageBox(this, question ? TMessageKind::kQuestion : TMessageKind::kInformation, text);
    fboxOpen = false;
    return answer == TMessageAnswer::kYes;
}

void TF_Update::ShowInformation(const std::string& text) {
    // A lone CR is the line break of the messages; the box wants LF.
    QString shown = FromUtf8(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    AskOrTell(shown, false);
}

bool TF_Update::Confirm(const std::string& question) { return AskOrTell(FromUtf8(question), true); }

bool TF_Update::StartInstaller(const std::string& path) { return StartInstallerProcess(path); }

// Ends every event loop, the modal ones included; the main window is then destroyed on the way
// out of the program and saves its files.
void TF_Update::RequestQuit() { QCoreApplication::exit(0); }

}  // namespace qm
