// The window of a CDialog: a QDialog laid out from a template, whose keys,
// buttons, close box and system-menu popup become the messages the dialog's
// object expects. Used inside platform/ui only.
#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>

#include <functional>

#include "platform/ui/DialogTemplate.h"

namespace uiqt {

class DialogWindow final : public QDialog {
    Q_OBJECT

public:
    // Gives nullptr when a control's class is unknown.
    static DialogWindow* Create(const DialogTemplate& dialog, QWidget* owner);

    // One dialog-unit rectangle in pixels of this dialog's font.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;
    QSize BaseUnits() const { return m_baseUnits; }

    // Shows the system menu at a place and gives the command chosen (0: none); empty: the
    // dialog has none.
    using SystemMenu = std::function<UINT(QWidget* pOwner, const QPoint& globalPos)>;
    void SetSystemMenu(SystemMenu systemMenu) { m_systemMenu = std::move(systemMenu); }
    void ShowSystemMenu(const QPoint& globalPos);

    // Ends the modal loop with `code` (the object has decided to end).
    void EndModal(int code) { QDialog::done(code); }
    // The first control with a tab stop, in template order; nullptr when none.
    QWidget* FirstTabStop() const { return m_firstTabStop; }
    bool IsPainting() const { return m_bPainting; }
    void CentreOnOwner();
    // The window was put where it stood before: its first showing leaves it there.
    void KeepPlace() { m_bCentred = true; }

    // Escape reaches QDialog as reject(): it is the IDCANCEL command here.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DialogWindow(const DialogTemplate& dialog, QWidget* owner);
    bool AddControl(const DialogItemTemplate& item);
    void SendCommand(int id, QWidget* control);

    QSize m_baseUnits;
    SystemMenu m_systemMenu;
    QWidget* m_firstTabStop = nullptr;
    QWidget* m_lastTabStop = nullptr;
    bool m_bPainting = false;
    bool m_bCentred = false;
};

}  // namespace uiqt
