#pragma once
// The folders the save window's chooser offers, read from the disk only when
// asked: at reload() and when a branch is first opened. Nothing watches the
// disk, so rows never move under the pointer while others change folders;
// the chooser reloads when it opens.
#include <QStandardItemModel>
#include <QString>

class FolderTreeModel : public QStandardItemModel {
public:
    explicit FolderTreeModel(QObject* parent = nullptr);

    // Forgets every folder read so far; the root "/" is the only row, unread.
    void reload();
    // The row of a folder, reading the folders on the way down; invalid when
    // the folder is not there (any more).
    QModelIndex indexOf(const QString& folder);
    // The folder of a row, without a trailing separator (except "/").
    QString pathOf(const QModelIndex& index) const;

    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
};

// The nearest folder at or above `folder` that exists; empty for none.
QString nearestExistingFolder(QString folder);
