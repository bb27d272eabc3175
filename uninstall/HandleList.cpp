/*
 * Implements CHandleList as an unsorted doubly linked list with unique keys: lookups scan from
 * head to tail, new keys are appended at the tail, and each node is allocated from and freed to
 * the process heap.
 */
#include "uninstall/HandleList.h"

#include <cstdlib>

CHandleList::~CHandleList()
{
    Clear();
}

CHandleList::Node* CHandleList::FindNode(UINT_PTR key) const
{
    for (Node* node = m_pHead; node; node = node->m_pNext)
        if (node->m_key == key)
            return node;
    return nullptr;
}

UINT_PTR CHandleList::Lookup(UINT_PTR key) const
{
    const Node* node = FindNode(key);
    // A missing key reads as 0, the same as a stored 0.
    return node ? node->m_value : 0;
}

void CHandleList::SetAt(const UINT_PTR& key, const UINT_PTR& value)
{
    // An existing key only has its value replaced, so keys stay unique and keep their position.
    if (Node* node = FindNode(key)) {
        node->m_value = value;
        return;
    }
    auto* node = static_cast<Node*>(HeapAlloc(GetProcessHeap(), 0, sizeof(Node)));
    if (!node)
        std::abort(); // out of memory ends the process
    node->m_pPrev = m_pTail;
    node->m_pNext = nullptr;
    node->m_key = key;
    node->m_value = value;
    if (m_pTail)
        m_pTail->m_pNext = node;
    else
        m_pHead = node;
    m_pTail = node;
}

void CHandleList::Set(UINT_PTR key, UINT_PTR value)
{
    SetAt(key, value);
}

void CHandleList::Remove(UINT_PTR key)
{
    if (Node* node = FindNode(key))
        RemoveNode(node);
}

void CHandleList::RemoveNode(Node* node)
{
    if (!node)
        return;
    if (node->m_pPrev)
        node->m_pPrev->m_pNext = node->m_pNext;
    else
        m_pHead = node->m_pNext;
    if (node->m_pNext)
        node->m_pNext->m_pPrev = node->m_pPrev;
    else
        m_pTail = node->m_pPrev;
    HeapFree(GetProcessHeap(), 0, node);
}

void CHandleList::Clear()
{
    while (m_pHead)
        RemoveNode(m_pHead);
}
