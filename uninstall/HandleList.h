#pragma once
// Doubly linked key/value list on the process heap; keys and values are pointer-sized
// (window handles, module handles, object addresses).

#include <windows.h>

class CHandleList
{
public:
    struct Node
    {
        Node* m_pPrev;
        Node* m_pNext;
        UINT_PTR m_key;
        UINT_PTR m_value;
    };

    CHandleList() = default;
    ~CHandleList();
    CHandleList(const CHandleList&) = delete;
    CHandleList& operator=(const CHandleList&) = delete;

    Node* FindNode(UINT_PTR key) const;
    UINT_PTR Lookup(UINT_PTR key) const;
    void SetAt(const UINT_PTR& key, const UINT_PTR& value);
    void Set(UINT_PTR key, UINT_PTR value);
    void Remove(UINT_PTR key);
    void RemoveNode(Node* node);
    void Clear();

    Node* Head() const { return m_pHead; }
    Node* Tail() const { return m_pTail; }

private:
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
};
