// The ID3 tab: the tags of the selected files, shown grey where they differ, and edits
// written into every selected file.

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "convert/ui/converter_file_list.h"
#include "convert/ui/converter_page.h"
#include "metadata/genre_table.h"

namespace vx {
namespace {

struct TagControl {
    TagField field;
    const char* name;
    const char* label;
};

constexpr TagControl kTagControls[kTagFieldCount] = {
    {TagField::Title, "FC_Title", "Title"},
    {TagField::Number, "FC_Number", "Track number"},
    {TagField::Artist, "FC_Artist", "Artist"},
    {TagField::Album, "FC_Album", "Album"},
    {TagField::Year, "FC_Year", "Year"},
    {TagField::Genre, "FC_Genre", "Genre"},
    {TagField::Comment, "FC_Comment", "Comment"},
    {TagField::Copyright, "FC_Copyright", "Copyright"},
    {TagField::Url, "FC_URL", "URL"},
    {TagField::EncodedBy, "FC_EncodedBy", "Encoded by"},
};

// Tag texts are short; a pasted book is cut here.
constexpr int kMaxTagChars = 1024;

// Widgets of any other type are left unchanged.
void setTextOf(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w))
        c->setEditText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setPlainText(text);
}

// Grey text for a value the selected files do not share.
void setGrey(QWidget* w, bool grey) {
    // For the editable genre combo, the text colour is set on its line edit, where the typed text
    // is drawn.
    QWidget* target = w;
    if (auto* c = qobject_cast<QComboBox*>(w))
        target = c->lineEdit();
    QPalette p = target->palette();
    // Clearing the grey state sets the text back to the widget's own WindowText colour.
    p.setColor(QPalette::Text, grey ? QColor(Qt::gray) : w->palette().color(QPalette::WindowText));
    target->setPalette(p);
    // fieldEdited reads this property to decide which fields need clearing after an edit.
    target->setProperty("grey", grey);
}

} // namespace

// Builds one label and editor per entry of kTagControls, storing each editor in tagFields_ at the
// same index. selectionChanged and fieldEdited rely on that shared indexing.
QWidget* ConverterPage::buildTagTab() {
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    grid->setVerticalSpacing(4);
    // Two fields a row; the comment has a row of its own.
    int row = 0;
    int column = 0;
    for (size_t i = 0; i < kTagFieldCount; ++i) {
        const TagControl& c = kTagControls[i];
        QWidget* field = nullptr;
        if (c.field == TagField::Genre) {
            auto* combo = new QComboBox(tab);
            combo->setEditable(true);
            // NoInsert keeps typed genres out of the list, and clearing the edit text stops the
            // first sorted genre from showing as a value.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(GenreNamesSorted());
            combo->setEditText(QString());
            combo->lineEdit()->setMaxLength(kMaxTagChars);
            // editTextChanged also fires on programmatic changes, so fieldEdited must ignore them
            // while fillingTags_ is set.
            connect(combo, &QComboBox::editTextChanged, this,
                    [this, f = c.field](const QString& t) { fieldEdited(f, t); });
            field = combo;
        } else if (c.field == TagField::Comment) {
            auto* memo = new QPlainTextEdit(tab);
            memo->setTabChangesFocus(true);
            // Three text lines high, plus 10 pixels.
            memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 10);
            connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
                // Text typed or pasted past kMaxTagChars is cut back before it is stored.
                if (memo->toPlainText().size() > kMaxTagChars)
                    memo->setPlainText(memo->toPlainText().left(kMaxTagChars));
                fieldEdited(TagField::Comment, memo->toPlainText());
            });
            field = memo;
        } else {
            auto* edit = new QLineEdit(tab);
            // The track number gets 10 characters; the other fields get kMaxTagChars.
            edit->setMaxLength(c.field == TagField::Number ? 10 : kMaxTagChars);
            // textEdited fires only for user edits, not for setText from selectionChanged.
            connect(edit, &QLineEdit::textEdited, this,
                    [this, f = c.field](const QString& t) { fieldEdited(f, t); });
            field = edit;
        }
        field->setObjectName(QString::fromLatin1(c.name));
        tagFields_[i] = field;
        auto* label = new QLabel(QString::fromLatin1(c.label), tab);
        label->setBuddy(field);
        const bool wide = c.field == TagField::Comment;
        // A wide field that would start in the right column moves to a fresh row instead.
        if (wide && column == 1) {
            ++row;
            column = 0;
        }
        grid->addWidget(label, row * 2, column, 1, wide ? 2 : 1);
        grid->addWidget(field, row * 2 + 1, column, 1, wide ? 2 : 1);
        if (wide || column == 1) {
            ++row;
            column = 0;
        } else {
            column = 1;
        }
    }
    // row may still point at a half-filled row (Encoded by leaves column 1 open at row 5), so the
    // stretch goes two grid rows past it, below every field.
    grid->setRowStretch(row * 2 + 2, 1);
    return tab;
}

void ConverterPage::selectionChanged() {
    const std::vector<int> rows = selectedRows();
    // Tags cannot be edited while a conversion runs, so the fields are disabled and cleared then,
    // as they are when nothing is selected.
    const bool any = !rows.empty() && !running_;
    // The flag silences fieldEdited while the fields are refilled, so showing a value never writes
    // it back into the files.
    fillingTags_ = true;
    // -1 when the list has no current item.
    const int focused =
        list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    for (size_t i = 0; i < kTagFieldCount; ++i) {
        QWidget* w = tagFields_[i];
        w->setEnabled(any);
        const FieldView view =
            any ? model_.Field(kTagControls[i].field, rows, focused) : FieldView{};
        setTextOf(w, view.text);
        setGrey(w, view.grey);
    }
    fillingTags_ = false;
}

void ConverterPage::fieldEdited(TagField field, const QString& text) {
    if (fillingTags_ || running_)
        return;
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    // A false return leaves every file unchanged. The box is non-modal and deletes itself when
    // closed.
    if (!model_.SetField(field, text, rows)) {
        // Not a number: nothing is stored, as the platform's conversion says.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vexcord 6"),
                                    QStringLiteral("'%1' is not a valid integer value").arg(text),
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("NumberError"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    // After a successful write every selected file holds the same value, so that field loses its
    // grey "differs" look.
    for (size_t i = 0; i < kTagFieldCount; ++i)
        if (kTagControls[i].field == field && tagFields_[i]->property("grey").toBool())
            setGrey(tagFields_[i], false);
}

} // namespace vx
