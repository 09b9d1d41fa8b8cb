/*
 * Keeps the folder tree as rows that carry two values of their own: the full path and a flag
 * saying whether the sub-folders were read. hasChildren, canFetchMore and fetchMore all go by that
 * flag, so a branch is listed once until reload() clears the rows. indexOf walks a path down
 * through the same fetchMore.
 */
#include "save/FolderTree.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kReadRole = Qt::UserRole + 2;

QStandardItem* folderItem(const QString& name, const QString& path) {
    static const QIcon icon = QFileIconProvider().icon(QFileIconProvider::Folder);
    auto* item = new QStandardItem(icon, name);
    item->setData(path, kPathRole);
    item->setData(false, kReadRole);
    item->setEditable(false);
    return item;
}

} // namespace

FolderTreeModel::FolderTreeModel(QObject* parent) : QStandardItemModel(parent) {
    reload();
}

void FolderTreeModel::reload() {
    clear();
    appendRow(folderItem(QDir::rootPath(), QDir::rootPath()));
}

QString FolderTreeModel::pathOf(const QModelIndex& index) const {
    return index.isValid() ? index.data(kPathRole).toString() : QString();
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return rowCount() > 0;
    // Unread folders may have sub-folders; the arrow tells once they are read.
    return !parent.data(kReadRole).toBool() || rowCount(parent) > 0;
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
    return parent.isValid() && !parent.data(kReadRole).toBool();
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
    QStandardItem* item = itemFromIndex(parent);
    if (!item || item->data(kReadRole).toBool())
        return;
    // Set before the rows go in, so a further call for this folder returns above and adds nothing
    // twice. A folder without sub-folders now loses its arrow.
    item->setData(true, kReadRole);
    const QDir dir(pathOf(parent));
    const QStringList names = dir.entryList(QDir::AllDirs | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    QList<QStandardItem*> rows;
    rows.reserve(names.size());
    for (const QString& name : names)
        rows << folderItem(name, dir.filePath(name));
    for (QStandardItem* row : rows)
        item->appendRow(row);
}

// Takes one name per level, starting at the root row: "/home/a" gives "home", then "a", while "/"
// gives no names and the root row itself.
QModelIndex FolderTreeModel::indexOf(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    QModelIndex at = index(0, 0);
    const QStringList names =
        QDir::cleanPath(QFileInfo(folder).absoluteFilePath()).split(u'/', Qt::SkipEmptyParts);
    for (const QString& name : names) {
        fetchMore(at);
        QModelIndex next;
        for (int row = 0; row < rowCount(at) && !next.isValid(); ++row)
            if (index(row, 0, at).data().toString() == name)
                next = index(row, 0, at);
        if (!next.isValid()) {
            // Hidden folders are not listed, but one the user chose is still shown.
            const QString path = QDir(pathOf(at)).filePath(name);
            if (!QFileInfo(path).isDir())
                return {};
            // Goes in after the sorted rows; the folder already counts as read, so a later search
            // finds this row instead of adding another.
            itemFromIndex(at)->appendRow(folderItem(name, path));
            next = index(rowCount(at) - 1, 0, at);
        }
        at = next;
    }
    return at;
}

QString nearestExistingFolder(QString folder) {
    // With only /a there, /a/b/c becomes /a/b, then /a. A path that is its own parent ends the
    // climb with an empty result.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        folder = up == folder ? QString() : up;
    }
    return folder;
}
